// The client dataset of the extended query: TDataSetFieldClient,
// TBasicClient, the query's side of its client (creation, temporary
// identities, persistent and lookup fields) and the field routines.
#include <memory>

#include "data/DataComponents.h"
#include "data/MirvanoFX.h"
#include "foundation/SystemTL.h"
#include "platform/os/Guid.h"
#include "platform/rtl/Format.h"

namespace mirvano {

namespace {

// A state counts as read-only only when its title is exactly "ReadOnlyState"; a null state is
// never read-only.
bool IsReadOnlyState(TXState* AState) { return AState != nullptr && AState->GetTitle() == "ReadOnlyState"; }

// Switches a subject off for a while and restores its former setting.
class TSubjectPause {
 public:
  // ASubject must not be null. Its current Enabled setting is saved before it is switched off, so
  // the destructor can put back whatever was there, including an already disabled subject.
  explicit TSubjectPause(TvxSubject* ASubject) : FSubject(ASubject), FWas(ASubject->Enabled()) {
    ASubject->SetEnabled(false);
  }
  // This runs on normal exit and on an exception alike, so a throwing body cannot leave the
  // subject switched off.
  ~TSubjectPause() { FSubject->SetEnabled(FWas); }

 private:
  TvxSubject* FSubject;
  bool FWas;
};

}  // namespace

// ---- TDataSetFieldClient ---------------------------------------------------------

TDataSetFieldClient::TDataSetFieldClient(TComponent* AOwner) : TClientDataSet(AOwner) {}

// Returns null when there is no owner, but throws when the owner is something other than a
// TExtQuery, so any caller that needs the query fails loudly for a foreign owner.
TExtQuery* TDataSetFieldClient::Query() const {
  if (Owner() == nullptr) return nullptr;
  auto* query = dynamic_cast<TExtQuery*>(Owner());
  if (query == nullptr) throw Exception("Invalid class typecast");
  return query;
}

// The flag stays set for the duration of the assignment, and SetActive skips its master lookup
// while it is set; both exit paths clear it.
void TDataSetFieldClient::SetDataSetField(TDataSetField* Value) {
  FSettingDataSetField = true;
  try {
    FDataSetField = Value;
  } catch (...) {
    FSettingDataSetField = false;
    throw;
  }
  FSettingDataSetField = false;
}

// Only opening a client that has a master (and is not already assigning) binds it to the master
// client's nested field named after the owning query. For example, a query named "Orders" requires
// the master client's field "Orders" to be a TDataSetField. Closing goes straight to the base.
void TDataSetFieldClient::SetActive(bool Value) {
  if (Value && FMasterFX != nullptr && !FSettingDataSetField) {
    TExtQuery* query = Query();
    if (query == nullptr || query->Name().empty())
      throw Exception("TDataSetFieldClient..SetActive: Client.Query doesn't have a component name.");
    TField& field = FMasterFX->Client()->FieldByName(query->Name());
    auto* nested = dynamic_cast<TDataSetField*>(&field);
    if (nested == nullptr) throw Exception("TDataSetFieldClient..SetActive: Master Client doesn't have a TDataSetField.");
    SetDataSetField(nested);
  }
  TClientDataSet::SetActive(Value);
}

// ---- TBasicClient ------------------------------------------------------------------

TBasicClient::TBasicClient(TComponent* AOwner)
    : TDataSetFieldClient(AOwner), FEventSubject(std::make_unique<TvxSubject>()) {
  // The update kind is dropped; the decision depends only on the error and the owner's state.
  OnReconcileError = [this](TClientDataSet*, const Exception& E, TUpdateKind, TReconcileAction& Action) {
    ReconcileError(E, Action);
  };
}

TBasicClient::~TBasicClient() {
  try {
    Close();
  } catch (...) {
    // A failing observer must not stop the destruction.
  }
  // Cleared only after Close, so a close that passes through SetActive can still report to the
  // owner while the object is alive.
  OnClientActive = nullptr;
}

// Does nothing without a subject; the code and this client as sender go to every attached
// observer.
void TBasicClient::Broadcast(int ACode) {
  if (FEventSubject) FEventSubject->Notify(ACode, this);
}

// Each after-handler runs the base handler first and only then notifies observers, so they see the
// finished operation.
void TBasicClient::DoAfterCancel() {
  TDataSetFieldClient::DoAfterCancel();
  Broadcast(ceAfterCancel);
}
void TBasicClient::DoAfterClose() {
  TDataSetFieldClient::DoAfterClose();
  Broadcast(ceAfterClose);
}
void TBasicClient::DoAfterDelete() {
  TDataSetFieldClient::DoAfterDelete();
  Broadcast(ceAfterDelete);
}
void TBasicClient::DoAfterEdit() {
  TDataSetFieldClient::DoAfterEdit();
  Broadcast(ceAfterEdit);
}
void TBasicClient::DoAfterInsert() {
  TDataSetFieldClient::DoAfterInsert();
  Broadcast(ceAfterInsert);
}
void TBasicClient::DoAfterOpen() {
  TDataSetFieldClient::DoAfterOpen();
  // Without rows no after-scroll follows: the owner's relations follow the
  // empty client here (see DoAfterScroll).
  if (IsEmpty())
    if (auto* query = dynamic_cast<TExtQuery*>(Owner())) query->SyncronizeAll();
  Broadcast(ceAfterOpen);
}
void TBasicClient::DoAfterPost() {
  TDataSetFieldClient::DoAfterPost();
  Broadcast(ceAfterPost);
}
void TBasicClient::DoAfterRefresh() {
  TDataSetFieldClient::DoAfterRefresh();
  Broadcast(ceAfterRefresh);
}
void TBasicClient::DoAfterScroll() {
  TDataSetFieldClient::DoAfterScroll();
  // Every scroll resynchronises the owning query's relations before observers hear of it; a
  // non-query owner is skipped.
  if (auto* query = dynamic_cast<TExtQuery*>(Owner())) query->SyncronizeAll();
  Broadcast(ceAfterScroll);
}
void TBasicClient::DoBeforeCancel() {
  // Unlike every other before-handler, observers hear of a cancel before the base handler runs.
  Broadcast(ceBeforeCancel);
  TDataSetFieldClient::DoBeforeCancel();
}
void TBasicClient::DoBeforeClose() {
  TDataSetFieldClient::DoBeforeClose();
  Broadcast(ceBeforeClose);
}
void TBasicClient::DoBeforeDelete() {
  TDataSetFieldClient::DoBeforeDelete();
  Broadcast(ceBeforeDelete);
}
void TBasicClient::DoBeforeEdit() {
  TDataSetFieldClient::DoBeforeEdit();
  Broadcast(ceBeforeEdit);
}
void TBasicClient::DoBeforeInsert() {
  TDataSetFieldClient::DoBeforeInsert();
  Broadcast(ceBeforeInsert);
}
void TBasicClient::DoBeforeOpen() {
  TDataSetFieldClient::DoBeforeOpen();
  Broadcast(ceBeforeOpen);
}
void TBasicClient::DoBeforePost() {
  TDataSetFieldClient::DoBeforePost();
  Broadcast(ceBeforePost);
}
void TBasicClient::DoBeforeRefresh() {
  TDataSetFieldClient::DoBeforeRefresh();
  Broadcast(ceBeforeRefresh);
}
void TBasicClient::DoBeforeScroll() {
  TDataSetFieldClient::DoBeforeScroll();
  Broadcast(ceBeforeScroll);
}
void TBasicClient::DoOnCalcFields() {
  TDataSetFieldClient::DoOnCalcFields();
  Broadcast(ceCalcFields);
}
void TBasicClient::DoOnNewRecord() {
  TDataSetFieldClient::DoOnNewRecord();
  Broadcast(ceNewRecord);
}

void TBasicClient::SetActive(bool Value) {
  // Closing empties the index name first; opening leaves it untouched.
  if (!Value && !IndexName().empty()) SetIndexName(String());
  TDataSetFieldClient::SetActive(Value);
  // Called after the base call, so the handler reads the new Active value; the owning query uses
  // it to mirror the client's state.
  if (OnClientActive) OnClientActive(this);
}

void TBasicClient::ReconcileError(const Exception& E, TReconcileAction& Action) {
  FReconciledError = E.Message();
  // Only a row that the live server refused loses its change; the provider
  // never reports a lost connection as a row, and should a state be found
  // dead here, the change stays for the retry.
  auto* query = dynamic_cast<TExtQuery*>(Owner());
  // Without an owning query or a state, the change is always cancelled.
  if (query != nullptr && query->State() != nullptr && !query->State()->IsAlive()) {
    Action = raSkip;
    return;
  }
  Action = raCancel;
}

// MaxErrors is ignored and the base always gets 0. The read-only check comes first, then a pending
// edit or insert is posted, and an empty change log returns 0 without touching the server.
int TBasicClient::ApplyUpdates(int /*MaxErrors*/) {
  auto* query = dynamic_cast<TExtQuery*>(Owner());
  if (query != nullptr && IsReadOnlyState(query->State()))
    throw Exception(Owner()->ClassName() + "(" + ClassName() + ").ApplyUpdates on ReadOnly state not permited!");
  if (State() == dsEdit || State() == dsInsert) Post();
  if (ChangeCount() == 0) return 0;

  // Cleared so that a message left by an earlier call cannot be re-raised for this one.
  FReconciledError.clear();
  int result = 0;
  // Tells a failure inside the base call apart from one raised after it returned, such as the
  // re-raise on the next lines.
  bool returned = false;
  try {
    result = TDataSetFieldClient::ApplyUpdates(0);
    returned = true;
    // With re-raising on, any count of failed rows becomes an exception carrying the last
    // reconcile message instead of a number.
    if (result > 0 && FReRaiseReconcileError) throw Exception(FReconciledError);
    return result;
  } catch (const std::exception& E) {
    const String message = E.what();
    if (query == nullptr) {
      // Nothing to enrich the failure with: the failed rows are counted, a
      // failure before any count reaches the caller.
      if (returned) return result;
      throw;
    }
    String msg = ClassName() + ".ApplyUpdates: " + message;
    if (query->TableDef() != nullptr) msg += "\r" + query->TableDef()->GetAssignedFieldValues();
    TXState* state = query->State();
    // Reconnect handling needs both a state and ReconnectEnabled. A live connection means the
    // server refused the statement, so the enriched message is raised. A dead connection inside a
    // transaction reconnects but does not retry.
    if (state != nullptr && query->ReconnectEnabled()) {
      if (state->IsAlive()) {
        if (!IsReadOnlyState(state)) msg += "\rLast SQL: " + GetLastSQL(state->SPID());
        msg += "\rTExtQuery.SQL (may be incorrect SQL): " + query->SQL().Text();
        throw Exception(msg);
      }
      if (state->InTransaction()) {
        state->Reconnect();
        throw EBrokenConnectionException(ClassName(), "ApplyUpdates", "Broken connection (Command failed)\r" + msg);
      }
      // The connection died outside a transaction: the change log is intact,
      // so the whole of it is applied once more.
      state->Reconnect();
      FReconciledError.clear();
      // This second attempt sits outside the try, so its own failure reaches the caller unchanged.
      result = TDataSetFieldClient::ApplyUpdates(0);
      if (result > 0 && FReRaiseReconcileError)
        throw Exception(FReconciledError + Format(" (...After reconnect - Original Error: %s)", {msg}));
      return result;
    }
    // Without a state or with reconnect disabled, the original failure is raised with the enriched
    // message.
    throw Exception(msg);
  }
}

// RecErrCount starts as the number of pending changes and becomes the failed count only when rows
// fail. For example, 3 changes all applied return true with RecErrCount 3; 2 failures return false
// with RecErrCount 2.
bool TBasicClient::ExtApplyUpdates(int& RecErrCount) {
  if (State() == dsEdit || State() == dsInsert) Post();
  RecErrCount = ChangeCount();
  if (RecErrCount == 0) return true;
  const int failed = ApplyUpdates(0);
  if (failed > 0) RecErrCount = failed;
  return failed == 0;
}

// Has the side effect of posting an unfinished edit or insert; a closed client reports nothing
// pending.
bool TBasicClient::UpdatesPending() {
  if (!Active()) return false;
  if (State() == dsEdit || State() == dsInsert) Post();
  return ChangeCount() > 0;
}

void TBasicClient::CreateFieldDefs(bool DoCreateSQL) {
  {
    // Observers hear nothing while definitions and fields are built; the pause ends with this
    // block.
    TSubjectPause pause(FEventSubject.get());
    TExtQuery* query = Query();
    if (query != nullptr) {
      if (DoCreateSQL) query->CreateSQL();
      // The query's definitions come from its statement, the client's from
      // the provider, which reads the query.
      std::vector<TRecordPtr> rows;
      // The fetched rows are thrown away; only the filled FieldDefs matter.
      if (Provider() != nullptr) Provider()->GetData(FieldDefs(), rows);
    }
    for (int i = 0; i < FieldDefs().Count(); ++i) {
      const TFieldDef& def = FieldDefs()[i];
      // Fields that already exist are kept, so repeated calls add only the missing ones.
      if (FindField(def.Name) != nullptr) continue;
      auto field = CreateFieldOfType(def.DataType, def.Size);
      field->SetFieldName(def.Name);
      field->SetRequired(def.Required);
      field->SetPrecision(def.Precision);
      AddField(std::move(field));
    }
  }
  // Sent once the subject is on again, so the observers hear it.
  Broadcast(ceFieldsCreated);
}

// Only TClientDataSet sources are accepted; a null source is named "nil" in the error.
void TBasicClient::Assign(TObject* Source) {
  auto* source = dynamic_cast<TClientDataSet*>(Source);
  if (source == nullptr)
    throw Exception(Format("Cannot assign a %s to a %s",
                           {Source == nullptr ? String("nil") : Source->ClassName(), ClassName()}));
  Close();
  FieldDefs() = source->FieldDefs();
  CreateDataSet();
  const TBookmark here = source->GetBookmark();
  try {
    const int count = source->FieldDefs().Count();
    for (source->First(); !source->Eof(); source->Next()) {
      Append();
      // Values are copied by position, up to the smaller of the source's definition count and this
      // client's field count.
      for (int i = 0; i < count && static_cast<size_t>(i) < FieldCount(); ++i)
        Fields(static_cast<size_t>(i)).SetData(source->Fields(static_cast<size_t>(i)).Data());
      Post();
    }
  } catch (...) {
    // The source cursor goes back to where it was whether the copy finishes or fails.
    if (here) source->GotoBookmark(here);
    throw;
  }
  if (here) source->GotoBookmark(here);
}

void TBasicClient::DeleteAll() {
  // Controls stay disabled for the whole loop, and both exit paths re-enable them.
  DisableControls();
  try {
    First();
    while (!IsEmpty()) Delete();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

// SetRecNo is tried only when the position differs. Its error is kept and shown in the final
// message rather than raised.
bool TBasicClient::LocateByRecNo(int ARecNo, const String& AFunction) {
  String error;
  if (RecNo() != ARecNo) {
    try {
      SetRecNo(ARecNo);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // Reaching the record number returns true only for a non-empty dataset; failing to reach it
  // always throws.
  if (RecNo() == ARecNo) return RecordCount() > 0;
  throw Exception(Format(
      "%s.LocateByRecNo: %s: Unable to find %d RecId in %s dataset with %d records.\r(Filtered: %d Filter= \"%s\")\r\r%s",
      {ClassName(), AFunction, ARecNo, Owner() != nullptr ? Owner()->ClassName() : String("nil"), RecordCount(),
       Filtered() ? 1 : 0, Filter(), error}));
}

// A closed client gives an empty string, and so does an open empty one. The cursor is left at Eof,
// and values are joined with commas without quoting.
String TBasicClient::GetValuesAsCSV(const String& AFieldName) {
  if (!Active()) return String();
  String csv;
  First();
  TField& field = FieldByName(AFieldName);
  bool first = true;
  for (; !Eof(); Next()) {
    if (!first) csv += ",";
    csv += field.AsString();
    first = false;
  }
  return csv;
}

// ---- fields -------------------------------------------------------------------------

TField* CreateField(TDataSet* ADataSet, const String& AFieldName, TFieldType ADataType, int ASize, bool ARequired,
                    bool /*AVisible*/, bool /*AKeyField*/) {
  TField* field = nullptr;
  // An existing field is found case-insensitively and reused instead of being added twice.
  for (size_t i = 0; i < ADataSet->FieldCount() && field == nullptr; ++i)
    if (SameText(ADataSet->Fields(i).FieldName(), AFieldName)) field = &ADataSet->Fields(i);
  if (field == nullptr) {
    TFieldType type = ADataType;
    int precision = 0;
    // Listed types pass unchanged. ftFMTBcd gets precision 19. ftAutoInc becomes a plain integer
    // field by size: 4 gives ftInteger, 2 gives ftSmallint, and any other size throws. Unlisted
    // types throw.
    switch (ADataType) {
      case ftString: case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftByte:
      case ftBoolean: case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime:
      case ftTimeStamp: case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic:
      case ftWideString: case ftADT: case ftArray: case ftReference: case ftDataSet: case ftVariant:
      case ftInterface: case ftIDispatch: case ftGuid:
        break;
      case ftFMTBcd:
        precision = 19;
        break;
      case ftAutoInc:
        if (ASize == 4)
          type = ftInteger;
        else if (ASize == 2)
          type = ftSmallint;
        else
          throw Exception("DataComponents.CreateField: ftAutoInc. Unknown size (" + IntToStr(ASize) + "!");
        break;
      default:
        throw Exception("DataComponents.CreateField: Unknown DataType (" + IntToStr(static_cast<int>(ADataType)) + "!");
    }
    // Created with size 0; the real size is applied below for both new and reused fields.
    auto made = CreateFieldOfType(type, 0);
    if (precision != 0) made->SetPrecision(precision);
    field = made.get();
    field->SetFieldName(AFieldName);
    ADataSet->AddField(std::move(made));
  }
  // Repeated so a reused field takes the caller's spelling of the name.
  field->SetFieldName(AFieldName);
  // Decided by the requested type, not the mapped one, so ftAutoInc of size 4 still gets size 0.
  // Types such as ftLargeint or ftDate keep ASize.
  switch (ADataType) {
    case ftSmallint: case ftInteger: case ftBoolean: case ftFloat: case ftAutoInc: case ftTimeStamp: case ftByte:
      field->SetSize(0);
      break;
    default:
      field->SetSize(ASize);
  }
  field->SetRequired(ARequired);
  // Always made visible, whatever the caller asked for.
  field->SetVisible(true);
  return field;
}

TField* CreateLookupField(TDataSet* ADataSet, const String& AFieldName, TFieldType ADataType,
                          const String& AKeyFields, TDataSet* ALookupDataSet, const String& ALookupKeyFields,
                          const String& ALookupResultField, bool ARequired, int ASize) {
  int size = ASize;
  // -666 asks for the lookup result field's own size, opening the lookup dataset if it is closed;
  // a result field without a definition gives 0.
  if (size == -666) {
    if (!ALookupDataSet->Active()) ALookupDataSet->Open();
    const TFieldDef* def = ALookupDataSet->FieldDefs().Find(ALookupResultField);
    size = def != nullptr ? def->Size : 0;
  }
  TField* field = CreateField(ADataSet, AFieldName, ADataType, size, ARequired, true, false);
  // Set after CreateField, so an existing data field with this name is turned into a lookup field.
  field->SetFieldKind(fkLookup);
  field->KeyFields = AKeyFields;
  field->LookupDataSet = ALookupDataSet;
  field->LookupKeyFields = ALookupKeyFields;
  field->LookupResultField = ALookupResultField;
  return field;
}

// ---- TExtQuery: the client ------------------------------------------------------------

TDataSet& TExtQuery::ActiveDataset() {
  // The client wins only while it exists and is open; otherwise the query itself serves as the
  // dataset.
  if (FClient != nullptr && FClient->Active()) return *FClient;
  return *this;
}

bool TExtQuery::CurrentActive() { return ActiveDataset().Active(); }

void TExtQuery::CreateProvider() {
  auto* provider = new TDataSetProvider(this);
  os::TGUID guid;
  // A GUID part keeps provider names apart between queries; if GUID creation fails, the name is
  // built from the query's name.
  if (os::CreateGuid(guid))
    provider->SetName("Provider" + IntToStr(static_cast<Int64>(guid.D1)));
  else
    provider->SetName(Name() + "Provider");
  provider->SetDataSet(this);
  provider->Options |= poFetchDetailsOnDemand | poAutoRefresh | poPropogateChanges | poRetainServerOrder;
  provider->UpdateMode = upWhereKeyOnly;
  // The table def of the dataset being resolved is preferred, with this query's own table def as
  // the fallback.
  provider->OnGetTableName = [this](TDataSetProvider*, TDataSet* DS, String& TableName) {
    TableName.clear();
    if (auto* query = dynamic_cast<TExtQuery*>(DS); query != nullptr && query->TableDef() != nullptr)
      TableName = query->TableDef()->TableName();
    if (TableName.empty() && FTableDef) TableName = FTableDef->TableName();
  };
  // A new row's identity comes back from the server, so that a later change
  // of the row finds it by its real key.
  provider->AfterUpdateRecord = [this](TDataSetProvider*, TDeltaRow& Row) {
    // Only inserted rows, and only when an autoinc field is known, get the server identity written
    // back.
    if (Row.Kind != ukInsert || FAutoIncFieldName.empty()) return;
    int identity = 0;
    if (TBaseQuery::GetIdentity(identity)) Row.SetAppliedValue(FAutoIncFieldName, Variant(identity));
  };
  FProviderComponent = provider;
  SetProvider(provider);
}

TBasicClient* TExtQuery::Client() {
  // The provider must exist before the client, which takes its name and reference.
  if (FProviderComponent == nullptr) CreateProvider();
  if (FClient == nullptr) {
    auto* client = new TBasicClient(this);
    FClient = client;
    client->ProviderName = FProviderComponent->Name();
    client->SetProvider(FProviderComponent);
    SetAutoSync(true);
    if (FTableDef) {
      // Only the first ftAutoInc attribute is used as the identity field.
      for (const TAttribute* a : *FTableDef)
        if (a->DataType == ftAutoInc) {
          FAutoIncFieldName = a->FieldName;
          break;
        }
    }
    if (!FAutoIncFieldName.empty()) client->OnNewRecord = [this](TDataSet*) { ClientNewRecord(); };
    DoAfterClientCreated(this);
    // The observer is attached after the created callback has run.
    client->EventSubject()->Attach(FClientObserver.get());
    client->OnClientActive = [this](TObject*) { SetActiveExt(FClient != nullptr && FClient->Active()); };
  }
  return FClient;
}

// The user's handler runs first, then the row gets the current FId and FId drops by one. For
// example, FId -1 gives rows -1 and then -2. The server identity replaces the value after insert.
void TExtQuery::ClientNewRecord() {
  if (OnNewRecord) OnNewRecord(this);
  FClient->FieldByName(FAutoIncFieldName).SetAsInteger(FId);
  --FId;
}

void TExtQuery::DoAfterClientCreated(TDataSet* ADataSet) {
  if (AfterClientCreated) AfterClientCreated(ADataSet);
}

// Goes through UpdatesPending, so an unfinished edit is posted as a side effect.
bool TExtQuery::Modified() { return FClient != nullptr && FClient->UpdatesPending(); }

// Returns the first attribute's TExtQuery whose table name matches case-insensitively; other
// BasicTab kinds are passed over.
TExtQuery* TExtQuery::GetLookupDataset(const String& ATableName) {
  if (!FTableDef) return nullptr;
  for (const TAttribute* a : *FTableDef) {
    auto* related = dynamic_cast<TExtQuery*>(a->BasicTab);
    if (related != nullptr && related->TableDef() != nullptr && SameText(related->TableDef()->TableName(), ATableName))
      return related;
  }
  return nullptr;
}

TField* TExtQuery::MakeAttributeField(TDataSet* ADataSet, const TAttribute& A) {
  TField* field = CreateField(ADataSet, A.FieldName, A.DataType, A.FieldSize, A.Required, A.Visible, A.KeyField);
  // Currency and precision apply only to special attributes of a decimal or floating type; a
  // negative precision leaves the field's own value.
  if (A.IsSpecial) {
    switch (field->DataType()) {
      case ftBCD: case ftFMTBcd: case ftFloat: case ftSingle: case ftExtended: case ftCurrency:
        field->SetCurrency(A.IsCurrency);
        if (A.Precision >= 0) field->SetPrecision(A.Precision);
        break;
      default:
        break;
    }
  }
  return field;
}

void TExtQuery::CreateCustomFields(bool ClientOnly) {
  // Runs when either the query or an existing client has no fields, there is a table def, and
  // automatic select mode is on.
  const bool noFields = FieldCount() == 0 || (FClient != nullptr && FClient->FieldCount() == 0);
  if (noFields && FTableDef && FSelectMode.Contains(smAuto)) {
    for (TAttribute* a : *FTableDef) {
      if (a->ResultField.empty()) {
        // Plain attributes are skipped in custom mode or when they carry key names. Otherwise they
        // go on the client and, unless ClientOnly or the attribute is a nested dataset, on the
        // query too.
        if (FSelectMode.Contains(smCustom) || !a->KeyNames.empty()) continue;
        MakeAttributeField(Client(), *a);
        if (!ClientOnly && a->DataType != ftDataSet) MakeAttributeField(this, *a);
        continue;
      }
      if (FieldDefs().IndexOf(a->FieldName) >= 0 || !a->Visible) continue;
      TDataSet* lookup = nullptr;
      if (a->BasicTab == nullptr) {
        // The new lookup query is owned by this query and stored in the attribute, so later calls
        // reuse it.
        auto* query = new TExtQuery(this);
        query->SetTableDef(MirvanoDef != nullptr ? MirvanoDef->TableByName(a->FTableName) : nullptr);
        a->BasicTab = query;
        lookup = query->Client();
      } else if (auto* query = dynamic_cast<TExtQuery*>(a->BasicTab)) {
        lookup = query->Client();
      } else if (auto* client = dynamic_cast<TClientDataSet*>(a->BasicTab)) {
        lookup = client;
      }
      // A BasicTab that is neither a query nor a client dataset yields no lookup field.
      if (lookup == nullptr) continue;
      CreateLookupField(Client(), a->FieldName, a->DataType, a->KeyNames, lookup, a->FKeyNames, a->ResultField, false,
                        a->FieldSize);
    }
  }
  // Observers are told even when no field was created, provided a client exists.
  if (FClient != nullptr) FClient->EventSubject()->Notify(ceFieldsCreated, FClient);
}

}  // namespace mirvano
