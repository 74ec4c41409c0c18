// Parameters, the buffered dataset and the query of the driver layer.
//
// A query holds its statement as lines. Every change of the text re-reads the
// ":name" parameters from it (outside quotes, brackets and comments; "::"
// stands for one ":"), keeping the values of names that remain; a name that
// occurs twice is one parameter with one value. The rows of an opened query
// are read fully and buffered, so the cursor moves both ways.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/Components.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/ProviderSupport.h"
#include "platform/dbx/DbxDriver.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Currency.h"

namespace mirvano {

class TSQLConnection;
class TDBXTransaction;

// The parameters of a statement text: each occurrence's name in order, and
// the text with every parameter replaced by "?".
struct TDbxParsedSQL {
  std::vector<std::string> Occurrences;
  std::string PositionalSQL;
};
TDbxParsedSQL DbxParseSQLParams(const std::string& sql);

class TParam {
 public:
  explicit TParam(std::string name) : FName(std::move(name)) {}

  const std::string& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType type) { FDataType = type; }
  const TDbxValue& Value() const { return FValue; }
  void SetValue(const TDbxValue& value, TFieldType type);
  // Whether a value (Null included) has been given.
  bool Bound() const { return FBound; }
  bool IsNull() const { return FValue.IsNull(); }
  // Null, keeping the data type.
  void Clear();

  void SetAsString(const std::string& v) { SetValue(TDbxValue::FromText(v), ftString); }
  void SetAsInteger(int32_t v) { SetValue(TDbxValue::FromInt(v), ftInteger); }
  void SetAsSmallInt(int16_t v) { SetValue(TDbxValue::FromInt(v), ftSmallint); }
  void SetAsWord(uint16_t v) { SetValue(TDbxValue::FromInt(v), ftWord); }
  void SetAsByte(uint8_t v) { SetValue(TDbxValue::FromInt(v), ftByte); }
  void SetAsLargeInt(int64_t v) { SetValue(TDbxValue::FromInt(v), ftLargeint); }
  void SetAsBoolean(bool v) { SetValue(TDbxValue::FromBool(v), ftBoolean); }
  void SetAsFloat(double v) { SetValue(TDbxValue::FromFloat(v), ftFloat); }
  // Money as ten-thousandths; travels as exact decimal text.
  void SetAsCurrencyRaw(int64_t raw) { SetValue(TDbxValue::FromDecimal(DbxRawCurrencyToText(raw)), ftCurrency); }
  void SetAsCurrency(Currency v) { SetAsCurrencyRaw(v.Raw()); }
  void SetAsBCD(const std::string& decimal) { SetValue(TDbxValue::FromDecimal(decimal), ftBCD); }
  void SetAsFMTBCD(const std::string& decimal) { SetValue(TDbxValue::FromDecimal(decimal), ftFMTBcd); }
  void SetAsDate(double v) { SetValue(TDbxValue::FromDate(v), ftDate); }
  void SetAsTime(double v) { SetValue(TDbxValue::FromTime(v), ftTime); }
  void SetAsDateTime(double v) { SetValue(TDbxValue::FromDateTime(v), ftDateTime); }
  void SetAsSQLTimeStamp(const TSQLTimeStamp& v) { SetValue(TDbxValue::FromDateTime(DbxEncodeDateTime(v)), ftTimeStamp); }
  void SetAsBytes(const std::string& v) { SetValue(TDbxValue::FromBytes(v), ftBlob); }

  std::string AsString() const { return FValue.AsText(); }
  int64_t AsLargeInt() const { return FValue.AsInt(); }

 private:
  std::string FName;
  TFieldType FDataType = ftUnknown;
  TDbxValue FValue;
  bool FBound = false;
};

class TParams {
 public:
  size_t Count() const { return FItems.size(); }
  TParam& operator[](size_t i) { return *FItems.at(i); }
  const TParam& operator[](size_t i) const { return *FItems.at(i); }
  // Names compare without regard to case. ParamByName fails with
  // "Parameter 'X' not found".
  TParam* FindParam(const std::string& name) const;
  TParam& ParamByName(const std::string& name) const;
  // Replaces the list by the given names (in order), keeping the values of
  // names that remain.
  void Rebuild(const std::vector<std::string>& names);
  // Adds a parameter (stored procedures).
  TParam& Add(const std::string& name);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};

// A dataset of the driver layer: its rows are read fully when it opens and
// it is read-only. As the source of a provider it writes the provider's
// statements on its connection.
class TDbxDataSet : public TDataSet, public IProviderSupport {
 public:
  explicit TDbxDataSet(TComponent* AOwner = nullptr);
  ~TDbxDataSet() override;
  MIRVANO_CLASS_NAME(TDbxDataSet)

  TSQLConnection* SQLConnection() const { return FConnection; }
  // Binding another connection closes and unprepares the dataset.
  virtual void SetSQLConnection(TSQLConnection* connection);

  // Called by the connection.
  virtual void ConnectionClosing();
  virtual void ConnectionDestroyed(TSQLConnection* connection);

  // Provider support, on the bound connection.
  bool PSInTransaction() override;
  void PSStartTransaction() override;
  void PSEndTransaction(bool ACommit) override;
  int64_t PSExecuteStatement(const String& ASQL, const std::vector<TPSParam>& AParams) override;

 protected:
  // Runs the dataset's statement and answers its result set.
  virtual TDbxResult OpenResult() = 0;
  virtual void Unprepare() {}
  void InternalOpen() override;
  TSQLConnection& CheckConnection() const;
  [[noreturn]] void RethrowMasked(const TDbxError& e) const;

 private:
  TSQLConnection* FConnection = nullptr;
  TDBXTransaction* FTransaction = nullptr;  // begun by PSStartTransaction
};

class TSQLQuery : public TDbxDataSet {
 public:
  explicit TSQLQuery(TComponent* AOwner = nullptr);
  ~TSQLQuery() override;
  MIRVANO_CLASS_NAME(TSQLQuery)

  // The statement; every change re-reads the parameters.
  TStringList& SQL() { return FSQL; }
  const TStringList& SQL() const { return FSQL; }
  TParams& Params() { return FParams; }
  const TParams& Params() const { return FParams; }
  TParam& ParamByName(const std::string& name) { return FParams.ParamByName(name); }

  // Whether key and index information would be fetched for updates.
  bool GetMetadata = true;

  bool Prepared() const { return FStatement != nullptr; }
  void SetPrepared(bool value);
  void Prepare() { SetPrepared(true); }
  void UnprepareStatement() { SetPrepared(false); }
  // Prepares the statement on the engine; SetPrepared(true) calls it.
  virtual void PrepareStatement();

  // Runs a statement without a result set; returns the rows affected.
  int64_t ExecSQL(bool execDirect = false);

  // The statement text as it goes to the engine, and the parameter values in
  // the order of their "?" marks (an unbound parameter fails).
  std::string EngineSQL() const { return FParsed.PositionalSQL; }
  std::vector<TDbxValue> EngineParams() const;

 protected:
  TDbxResult OpenResult() override;
  void Unprepare() override;

 private:
  void SQLChanged();
  TDbxResult Run();

  TStringList FSQL;
  TParams FParams;
  TDbxParsedSQL FParsed;
  std::unique_ptr<IDbxStatement> FStatement;
};

}  // namespace mirvano
