// The card cross tables: the tables that tie a card (table Card) to its
// owner, one table per kind of owner. Every one of them has the columns
// FK_Card, LogNumberCreate and LogNumberDelete; a link is active while its
// LogNumberDelete is null. The owner's key has one or two columns, which each
// table names itself.
#pragma once

#include <memory>
#include <vector>

#include "data/DataComponents.h"
#include "entities/CardTL.h"

namespace mirvano {

enum TPrimaryKey { pkFirst, pkSecond };

// The owner's key of one link.
struct TCardXTabPrimaryKey {
  int PrimaryKey1 = 0;
  int PrimaryKey2 = 0;
};
using TCardXTabPrimaryKeys = std::vector<TCardXTabPrimaryKey>;

// Whether a cross table's owner key has one or two columns.
enum TCardXTabPrimaryKeySet { pksOne, pksTwo };

class TBaseCardXTabFX;

// The column facade of every card cross table.
class TCardXTabAccess : public TTableAccess {
 public:
  // Takes the owner's key columns from the query's table definition: the
  // first two key columns in column order other than FK_Card (the card's
  // key, which every cross table shares); further key columns are ignored.
  explicit TCardXTabAccess(TExtQuery* Owner);
  MIRVANO_CLASS_NAME(TCardXTabAccess)

  // Replaces the names of the owner's key columns.
  void ChangePrimaryKeyNames(const String& APrimaryKeyFirst, const String& APrimaryKeySecond);

  int FK_Card() const;
  void SetFK_Card(int Value);
  int LogNumberCreate() const;
  void SetLogNumberCreate(int Value);
  int LogNumberDelete() const;
  void SetLogNumberDelete(int Value);
  // The card type's kind, in a select that joins CardType.
  TCardType Type() const;

 private:
  friend class TBaseCardXTabFX;
  int PrimaryKey(TPrimaryKey Ix) const;
  void SetPrimaryKey(TPrimaryKey Ix, int Value);
  const String& PrimaryKeyName(TPrimaryKey Ix) const { return Ix == pkFirst ? FPrimaryKeyFirst : FPrimaryKeySecond; }

  String FPrimaryKeyFirst;
  String FPrimaryKeySecond;
};

// Base of the card cross tables' entities. The operations that a table must
// give itself raise EAbstractError here.
class TBaseCardXTabFX : public TExtQuery {
 public:
  explicit TBaseCardXTabFX(TComponent* AOwner, TXState* AState = nullptr);
  ~TBaseCardXTabFX() override;
  MIRVANO_CLASS_NAME(TBaseCardXTabFX)

  // The facade, made on the first call; it lives as long as the query.
  TCardXTabAccess* Properties();

  // Clears the select part, the condition lines and the ORDER BY text and
  // keeps the sort numbers.
  virtual void ClearSelect();
  // Whether the owner key has one or two columns.
  virtual TCardXTabPrimaryKeySet PrimaryKeySet() const;
  // Opens the links of the owners listed in AClientDataset.
  virtual void OpenByPrimaryKey(TClientDataSet* AClientDataset);
  // Opens the links of the owner keys.
  virtual void OpenByPrimaryKey(const TCardXTabPrimaryKeys& APrimaryKeys);
  // Opens the client dataset on the links of the card whose data is
  // CardString (CardString passed as a parameter): the columns of the cross
  // table, Card.CardString and the kind (Type) of each card type of the card,
  // null for a card without types.
  virtual void OpenByCardString(const String& CardString);

 protected:
  // The owner key and card type of the first link of the card
  // CardString, looked up on AInstance (freed at the end): True when there
  // is one. Otherwise APrimaryKey1 and APrimaryKey2 are -1 and ACardType
  // ctUnknown; APrimaryKey2 stays -1 for an owner key of one column.
  static bool FindByCardStringOn(std::unique_ptr<TBaseCardXTabFX> AInstance, const String& CardString,
                                 int& APrimaryKey1, int& APrimaryKey2, TCardType& ACardType);

 private:
  std::unique_ptr<TCardXTabAccess> FProperties;
};

}  // namespace mirvano
