/*
 * Tests the TTDataSet helpers. They turn records into list lines, image-combo items, joined texts
 * and CSV lines, move memo text through UTF-16 streams, copy blobs, order lines by a dataset and
 * ask a catalogue whether columns and objects exist. The tests against a scripted server check the
 * exact SQL text, its parameters, and which answers the column cache keeps. The embedded test asks
 * a real catalogue. Each fixture builds its own data, and the scripted and embedded tests reset
 * the column cache through the unit's Initialization so no answer leaks from one test into
 * another.
 */
#include "data/DataSetCL.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/DbAdaptDBX.h"
#include "data/DictionaryTables_testutil.h"
#include "data/ScriptedStates_testutil.h"
#include "framework/FrameworkUnits_testutil.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dbx/DbxTestFolder_testutil.h"
#include "platform/dbx/ScriptedServer_testutil.h"
#include "platform/rtl/ResStrings.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// ---- lists and texts from a dataset -------------------------------------------

// Rooms: a number, a name, a code whose first letter is the key of some
// lists, a sort value, a flag, and a memo and a blob that CSV lines leave out.
class DataSetToolsTest : public ::testing::Test {
 protected:
  // Each field is here for a case: Notes and Picture are the memo and blob that the CSV header
  // must skip, and Clean shows how booleans are written.
  void SetUp() override {
    Rooms.FieldDefs().Add("Number", ftInteger);
    Rooms.FieldDefs().Add("Name", ftString, 30);
    Rooms.FieldDefs().Add("Notes", ftMemo);
    Rooms.FieldDefs().Add("Code", ftString, 10);
    Rooms.FieldDefs().Add("Sort", ftString, 10);
    Rooms.FieldDefs().Add("Clean", ftBoolean);
    Rooms.FieldDefs().Add("Picture", ftBlob);
    Rooms.CreateDataSet();
    // Each row feeds a case. The blanks around " Lake view " stay in list lines but are trimmed in
    // CSV. Attic's empty code adds no character-key line. "1024" is longer than the three places a
    // sort text gets, and Garden's empty sort text leaves its places blank.
    const struct {
      int Number;
      const char* Name;
      const char* Code;
      const char* Sort;
      bool Clean;
    } rows[] = {{12, " Lake view ", "Ärlig", "7", true},
                {3, "Attic", "", "1024", false},
                {7, "Garden", "€uro", "", true}};
    for (const auto& r : rows) {
      Rooms.Append();
      Rooms.FieldByName("Number").SetAsInteger(r.Number);
      Rooms.FieldByName("Name").SetAsString(r.Name);
      Rooms.FieldByName("Notes").SetAsString("a memo");
      Rooms.FieldByName("Code").SetAsString(r.Code);
      Rooms.FieldByName("Sort").SetAsString(r.Sort);
      Rooms.FieldByName("Clean").SetAsBoolean(r.Clean);
      Rooms.FieldByName("Picture").SetAsBytes("\x89PNG");
      Rooms.Post();
    }
    // Every test starts on the first record, because some calls begin at the current record.
    Rooms.First();
  }

  // Reads a list back as text and value pairs; the check fails for an item that carries an object
  // rather than a plain value, with its index in the message.
  static std::vector<std::pair<String, std::intptr_t>> Lines(const TControlItems& items) {
    std::vector<std::pair<String, std::intptr_t>> lines;
    for (int i = 0; i < items.Count(); ++i) {
      EXPECT_TRUE(items.HoldsValue(i) || items.ItemObject(i) == nullptr) << i;
      lines.emplace_back(items[i], items.ItemValue(i));
    }
    return lines;
  }

  TUnitsRunning Units;  // the entry texts
  TClientDataSet Rooms;
};

TEST_F(DataSetToolsTest, ToStringsEntriesSortFieldSecondFieldAndKeys) {
  TControlItems items;
  // Clearing is asked for, so this old line is gone from the expected list.
  items.AddValue("old", 99);
  // Each expected line is the sort text right-aligned in three places and cut to three, then ". ",
  // then the name and the code joined by one blank. So "1024" gives "102. Attic " and Garden's
  // empty sort gives "   . Garden €uro"; the values come from Number.
  TTDataSet::ToStrings(Rooms, "Number", "Name", items, true, true, false, "Sort", "Code", {eqastNone, eqastAll});
  using L = std::vector<std::pair<String, std::intptr_t>>;
  // The entries come first, with negative values: -1 for <None> and -4 for <All>.
  EXPECT_EQ(Lines(items), (L{{"<None>", -1},
                             {"<All>", -4},
                             {"  7.  Lake view  Ärlig", 12},
                             {"102. Attic ", 3},
                             {"   . Garden €uro", 7}}));
  // Both the list update and the dataset's disabled controls have ended after the call.
  EXPECT_EQ(items.UpdateCount(), 0);
  EXPECT_FALSE(Rooms.ControlsDisabled());

  // Character keys: the ANSI byte of the key's first character; a record
  // without a key text adds no line. Without clearing, the lines are added.
  TTDataSet::ToStrings(Rooms, "Code", "Number", items, true, false, true);
  // Two new lines follow the five kept ones; Attic has an empty code and is skipped.
  ASSERT_EQ(items.Count(), 7);
  EXPECT_EQ(Lines(items)[5], (std::pair<String, std::intptr_t>{"12", 0xC4}));
  EXPECT_EQ(Lines(items)[6], (std::pair<String, std::intptr_t>{"7", 0x80}));

  // Without a key field no value; without FromFirst from the current record.
  Rooms.First();
  // RecNo 3 is Garden, the last record, so a call without FromFirst yields one line.
  Rooms.SetRecNo(3);
  TTDataSet::ToStrings(Rooms, "", "Name", items, false, true);
  EXPECT_EQ(Lines(items), (L{{"Garden", 0}}));
  EXPECT_FALSE(items.HoldsValue(0));

  // ToStringList: a cleared list of integer keys from the first record.
  const auto list = TTDataSet::ToStringList(Rooms, "Number", "Name", true);
  // The blanks in the name are kept here as well; with no sort field there is no padded prefix.
  EXPECT_EQ(Lines(*list), (L{{" Lake view ", 12}, {"Attic", 3}, {"Garden", 7}}));

  // A missing field fails with the dataset's error, and the list and the
  // dataset are released.
  EXPECT_THROW(TTDataSet::ToStrings(Rooms, "Number", "NoSuchField", items, true, true), EDatabaseError);
  EXPECT_EQ(items.UpdateCount(), 0);
  EXPECT_FALSE(Rooms.ControlsDisabled());

  // An inactive dataset leaves the list as it is.
  Rooms.Close();
  TTDataSet::ToStrings(Rooms, "Number", "Name", items, true, true, false, "", "", {eqastAll});
  EXPECT_EQ(items.Count(), 0);  // as the failed call left it: cleared
  items.Add("kept");
  // Even with clearing asked for, the kept line survives, because nothing runs on a closed
  // dataset.
  TTDataSet::ToStrings(Rooms, "Number", "Name", items, true, true);
  EXPECT_EQ(items.Count(), 1);
  // ToString on a closed dataset gives an empty text, not an error.
  EXPECT_EQ(TTDataSet::ToString(Rooms, "Name"), "");
}

TEST_F(DataSetToolsTest, CsvLinesFromTheCurrentRecordWithoutBlobs) {
  TStringList lines;
  Rooms.SetRecNo(3);
  // Lines run from the current record, Garden, to the end; the header names only the five fields
  // that are neither memo nor blob.
  TTDataSet::ToCSVFieldStrings(Rooms, lines, ";");
  EXPECT_EQ(lines.Text(), "Number;Name;Code;Sort;Clean\r\n7;Garden;€uro;;True\r\n");
  // The walk leaves the dataset at its end, which is why the next call adds nothing.
  EXPECT_TRUE(Rooms.Eof());

  // At its end nothing is added, not even the header.
  TTDataSet::ToCSVFieldStrings(Rooms, lines, ";");
  EXPECT_EQ(lines.Count(), 2);

  lines.Clear();
  Rooms.First();
  // The separator is written as given, blanks included, while the name is trimmed: " Lake view "
  // becomes "Lake view". Booleans are written as True and False.
  TTDataSet::ToCSVFieldStrings(Rooms, lines, ", ");
  EXPECT_EQ(lines.Text(),
            "Number, Name, Code, Sort, Clean\r\n12, Lake view, Ärlig, 7, True\r\n3, Attic, , 1024, False\r\n"
            "7, Garden, €uro, , True\r\n");
  // As with ToStrings, the list update and the disabled controls are released.
  EXPECT_EQ(lines.UpdateCount(), 0);
  EXPECT_FALSE(Rooms.ControlsDisabled());
}

TEST_F(DataSetToolsTest, ImageComboItemsTextsAndHelpers) {
  TImageComboBoxItems items;
  items.Add().Description = "old";
  Rooms.Last();
  // Rooms is on its last record, yet the items start from the first. The display fields are a
  // semicolon list whose texts are joined by blanks, and the Number value goes to both Value and
  // Tag.
  TTDataSet::TocxImageComboItems(Rooms, "Number", "Sort;Name;Code", items, "Number", {eqastAll, eqastEmpty});
  // Two entries plus three rooms make five; the old item is gone.
  ASSERT_EQ(items.Count(), 5);
  // eqastEmpty brings <None> with value -2, and it comes before <All> though eqastAll is listed
  // first.
  EXPECT_EQ(items.Items(0).Description, "<None>");
  EXPECT_EQ(items.Items(0).Value, Variant(-2));
  EXPECT_EQ(items.Items(1).Description, "<All>");
  EXPECT_EQ(items.Items(1).Value, Variant(-4));
  // Entries get Tag 0.
  EXPECT_EQ(items.Items(1).Tag, 0);
  EXPECT_EQ(items.Items(2).Description, "7  Lake view  Ärlig");  // from the first record
  EXPECT_EQ(items.Items(2).Value, Variant(12));
  EXPECT_EQ(items.Items(2).Tag, 12);
  // Garden's empty sort text adds no leading blank, unlike the single blanks between the texts of
  // Lake view.
  EXPECT_EQ(items.Items(4).Description, "Garden €uro");  // no blank for the empty sort text
  EXPECT_EQ(items.Items(4).ImageIndex, -1);
  EXPECT_THROW(items.Items(5), EListError);
  // Without a tag field and without entries, only the three rooms remain and Tag stays 0.
  TTDataSet::TocxImageComboItems(Rooms, "Number", "Name", items, "");
  EXPECT_EQ(items.Count(), 3);
  EXPECT_EQ(items.Items(0).Tag, 0);

  // ToString joins the field of every record without a separator: 12, 3 and 7 give "1237".
  EXPECT_EQ(TTDataSet::ToString(Rooms, "Number"), "1237");
  EXPECT_THROW(TTDataSet::ToString(Rooms, "Nothing"), EDatabaseError);

  TClientDataSet floors;
  floors.FieldDefs().Add("Id", ftInteger);
  floors.FieldDefs().Add("Title", ftString, 10);
  floors.CreateDataSet();
  for (const auto& [id, title] : {std::pair{7, "G"}, std::pair{12, "L"}, std::pair{99, "X"}}) {
    floors.Append();
    floors.FieldByName("Id").SetAsInteger(id);
    floors.FieldByName("Title").SetAsString(title);
    floors.Post();
  }
  // Each room number is looked up by Id in floors and that floor's Title is added. 12 gives L, 3
  // has no floor and adds nothing, and 7 gives G, so the result is "LG"; floor 99 is never
  // reached.
  EXPECT_EQ(TTDataSet::ToStringByHelper(Rooms, floors, "Number", "Id", "Title"), "LG");

  // Field names match regardless of case but must match in full; the same holds for field
  // definitions.
  EXPECT_TRUE(TTDataSet::CheckIfFieldExists("CLEAN", Rooms));
  EXPECT_FALSE(TTDataSet::CheckIfFieldExists("Clea", Rooms));
  EXPECT_TRUE(TTDataSet::CheckIfFieldDefExists("picture", Rooms));
  EXPECT_FALSE(TTDataSet::CheckIfFieldDefExists("Pictures", Rooms));

  Rooms.Last();
  // With true, the filter is applied and the dataset sits on the first visible record, 12, though
  // it was on the last; only 12 and 7 pass.
  TTDataSet::FilterSetAndEnable(Rooms, "Number > 5", true);
  EXPECT_TRUE(Rooms.Filtered());
  EXPECT_EQ(Rooms.FieldByName("Number").AsInteger(), 12);
  EXPECT_EQ(Rooms.RecordCount(), 2);
  Rooms.Last();
  // Replacing the filter leaves only Attic, number 3.
  TTDataSet::FilterSetAndEnable(Rooms, "Number < 5", false);
  EXPECT_EQ(Rooms.RecordCount(), 1);
}

TEST_F(DataSetToolsTest, SortByDatasetPutsTheDatasetsLinesFirstInItsOrder) {
  TClientDataSet order;
  order.FieldDefs().Add("Id", ftInteger);
  order.CreateDataSet();
  // Fills the order dataset with ids and a list with lines whose texts name their values, sorts,
  // and returns the values in their new order; the text check shows each text moved with its
  // value.
  auto sortBy = [&](std::vector<int> ids, std::vector<std::intptr_t> lines) {
    order.EmptyDataSet();
    for (int id : ids) {
      order.Append();
      order.FieldByName("Id").SetAsInteger(id);
      order.Post();
    }
    TControlItems items;
    for (std::intptr_t v : lines) items.AddValue("line " + IntToStr(v), v);
    TTDataSet::SortByDataset(order, items, "Id");
    std::vector<std::intptr_t> result;
    for (int i = 0; i < items.Count(); ++i) {
      EXPECT_EQ(items[i], "line " + IntToStr(items.ItemValue(i)));
      result.push_back(items.ItemValue(i));
    }
    return result;
  };
  using V = std::vector<std::intptr_t>;
  EXPECT_EQ(sortBy({1, 2, 3}, {3, 1, 2}), (V{1, 2, 3}));
  // Lines named in the dataset come first in its order, 5 then 8; the others, 1, 2 and 3, keep
  // their order after them.
  EXPECT_EQ(sortBy({5, 8}, {1, 8, 2, 5, 3}), (V{5, 8, 1, 2, 3}));
  EXPECT_EQ(sortBy({9, 2}, {1, 2}), (V{2, 1}));  // a value without a line takes no place
  // A value twice in the dataset places its line once.
  EXPECT_EQ(sortBy({2, 1, 2}, {1, 2}), (V{2, 1}));
  EXPECT_EQ(sortBy({1, 1}, {1}), (V{1}));
}

// ---- blobs ------------------------------------------------------------------------

TEST_F(DataSetToolsTest, BlobTextsAsUtf16AndBlobCopies) {
  // Edit is needed to write the memo and the blob; the Cancel at the end throws all changes away,
  // so the fixture's records stay as they were made.
  Rooms.Edit();
  TField& notes = Rooms.FieldByName("Notes");
  notes.SetAsString("Åö€");
  TMemoryStream stream;
  // The memo text goes into the stream as UTF-16 code units, two bytes each, and the stream is
  // rewound to 0 so it can be read back at once.
  ASSERT_TRUE(TTDataSet::LoadFromBlob(&notes, &stream));
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_EQ(stream.Memory(), (std::vector<std::uint8_t>{0xC5, 0x00, 0xF6, 0x00, 0xAC, 0x20}));
  notes.Clear();
  // SaveToBlob turns the code units back into the memo's text.
  ASSERT_TRUE(TTDataSet::SaveToBlob(&stream, &notes));
  EXPECT_EQ(notes.AsString(), "Åö€");

  // A character outside the basic plane is two code units; an odd last byte
  // is not read; a Null writes nothing.
  notes.SetAsString("a😀");
  TMemoryStream wide;
  TTDataSet::LoadFromBlob(&notes, &wide);
  // 'a' takes one code unit and the emoji two: three units, six bytes.
  EXPECT_EQ(wide.GetSize(), 6);
  wide.Seek(0, soEnd);
  // The extra byte makes seven; the text still comes back unchanged, because only whole code units
  // are read.
  wide.Write("!", 1);
  TTDataSet::SaveToBlob(&wide, &notes);
  EXPECT_EQ(notes.AsString(), "a😀");
  notes.Clear();
  TMemoryStream empty;
  TTDataSet::LoadFromBlob(&notes, &empty);
  EXPECT_EQ(empty.GetSize(), 0);

  // A missing field or stream is reported as false instead of raising.
  EXPECT_FALSE(TTDataSet::LoadFromBlob(nullptr, &stream));
  EXPECT_FALSE(TTDataSet::LoadFromBlob(&notes, nullptr));
  EXPECT_FALSE(TTDataSet::SaveToBlob(nullptr, &notes));
  EXPECT_FALSE(TTDataSet::SaveToBlob(&stream, nullptr));

  // CopyBlob copies the bytes of one blob field into another; a string field on either side raises
  // EInvalidCast.
  EXPECT_TRUE(TTDataSet::CopyBlob(Rooms.FieldByName("Picture"), notes));
  EXPECT_EQ(notes.AsBytes(), "\x89PNG");
  EXPECT_THROW(TTDataSet::CopyBlob(Rooms.FieldByName("Name"), notes), EInvalidCast);
  EXPECT_THROW(TTDataSet::CopyBlob(notes, Rooms.FieldByName("Code")), EInvalidCast);
  Rooms.Cancel();
}

// ---- the cache of columns and the catalogue questions ---------------------------

TEST(FieldExistsSQLCache, KeysIgnoreLetterCaseAndTheFirstAnswerHolds) {
  // Check has three answers: not asked yet, alive, or dead.
  TTDataSet::TFieldExistsSQLCache cache;
  EXPECT_EQ(cache.Check("Balance", "Customer"), TTDataSet::fessNotInCache);
  cache.AddField("Balance", "Customer", true);
  cache.AddField("Gone", "Customer", false);
  // A later answer for the same key in another case does not replace the first, so Balance stays
  // alive.
  cache.AddField("BALANCE", "CUSTOMER", false);
  EXPECT_EQ(cache.Check("balance", "customer"), TTDataSet::fessAlive);
  EXPECT_EQ(cache.Check("gone", "Customer"), TTDataSet::fessDead);
  EXPECT_EQ(cache.Check("Gone", "Folio"), TTDataSet::fessNotInCache);
  // The key is field, ";" and table: the parts don't run into each other.
  EXPECT_EQ(cache.Check("Balance;Customer", ""), TTDataSet::fessNotInCache);
  // Case folding also covers letters beyond ASCII.
  cache.AddField("Ärende", "Öppen", true);
  EXPECT_EQ(cache.Check("ärende", "ÖPPEN"), TTDataSet::fessAlive);
}

class DataSetCLScriptedTest : public testing::TScriptedStatesTest {
 protected:
  void SetUp() override {
    TScriptedStatesTest::SetUp();
    DataSetCL::TUnitController::Initialization();  // an empty cache
  }
  // Builds the one-column Name result that the column question reads.
  static TDbxResult Names(std::vector<std::vector<TDbxValue>> rows) {
    return TScriptedServer::Table({{"Name", ftString}}, std::move(rows));
  }
};

TEST_F(DataSetCLScriptedTest, ColumnQuestionTextParametersAndCache) {
  // Scripts are keyed by the tag that opens the SQL text as a comment.
  Server.On("TTDataSet.CheckIfFieldExistsSQL", Names({{TDbxValue::FromText("GlobalGiftTokenHotelId")}}));
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL("GlobalGiftTokenHotelId", "Customer"));
  // The same column in another case is answered from the cache, so the server sees one call.
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL("globalgifttokenhotelid", "CUSTOMER"));
  ASSERT_EQ(Server.Calls().size(), 1u);
  EXPECT_EQ(Server.Calls()[0].Connection, 2);  // the default state
  EXPECT_EQ(Server.Calls()[0].Sql,
            "/*TTDataSet.CheckIfFieldExistsSQL*/SELECT DISTINCT SysColumns.Name FROM SysColumns WITH (NOLOCK)\r\n"
            "INNER JOIN SysObjects WITH (NOLOCK) ON SysColumns.id = SysObjects.id\r\n"
            "WHERE SysObjects.Name = ? AND SysColumns.Name = ?\r\n");
  // The table comes first and the column second, matching the order of the two placeholders.
  EXPECT_EQ(Server.Calls()[0].Params,
            (std::vector<TDbxValue>{TDbxValue::FromText("Customer"), TDbxValue::FromText("GlobalGiftTokenHotelId")}));

  // No row, or a Null name, is a missing column; that answer is kept too,
  // even when the server would now answer otherwise.
  Server.On("TTDataSet.CheckIfFieldExistsSQL", Names({}));
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL("Missing", "Customer"));
  Server.On("TTDataSet.CheckIfFieldExistsSQL", Names({{TDbxValue::Null()}}));
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL("NullName", "Customer"));
  Server.On("TTDataSet.CheckIfFieldExistsSQL", Names({{TDbxValue::FromText("Missing")}}));
  // This is served from the cached "Missing" answer, so the scripted row is never read. That makes
  // three calls in all: the first question, Missing and NullName.
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL("MISSING", "customer"));
  EXPECT_EQ(Server.Calls().size(), 3u);

  // A failure reaches the caller and is not kept.
  Server.Fail("TTDataSet.CheckIfFieldExistsSQL", "Invalid object name 'SysColumns'.");
  EXPECT_THROW(TTDataSet::CheckIfFieldExistsSQL("Other", "Customer"), Exception);
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Check("Other", "Customer"), TTDataSet::fessNotInCache);
  // A name with a quote is only a value.
  Server.On("TTDataSet.CheckIfFieldExistsSQL", Names({}));
  // The whole name travels as a parameter and never enters the SQL text.
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL("x' OR '1'='1", "Customer"));
  EXPECT_EQ(Server.Calls().back().Sql.find("OR '1'"), std::string::npos);
}

TEST_F(DataSetCLScriptedTest, ObjectQuestionTextAndParameters) {
  // The count in the one-row scalar result decides the answer: 1 gives true, 0 gives false.
  Server.On("TTDataSet.SQLObjectExists", TScriptedServer::Scalar("", TDbxValue::FromInt(1)));
  EXPECT_TRUE(TTDataSet::SQLObjectExists("GetNextNumber", sotStoredProcedure));
  Server.On("TTDataSet.SQLObjectExists", TScriptedServer::Scalar("", TDbxValue::FromInt(0)));
  EXPECT_FALSE(TTDataSet::SQLObjectExists("PK_Customer", sotPRIMARYKEYConstraint));
  ASSERT_EQ(Server.Calls().size(), 2u);
  EXPECT_EQ(Server.Calls()[0].Sql,
            "/*TTDataSet.SQLObjectExists*/SELECT COUNT(*) FROM SysObjects WITH (NOLOCK) WHERE Name = ? AND xtype = ?"
            "\r\n");
  EXPECT_EQ(Server.Calls()[0].Params,
            (std::vector<TDbxValue>{TDbxValue::FromText("GetNextNumber"), TDbxValue::FromText("P")}));
  // Each object type is sent as its catalogue type code.
  EXPECT_EQ(Server.Calls()[1].Params,
            (std::vector<TDbxValue>{TDbxValue::FromText("PK_Customer"), TDbxValue::FromText("PK")}));
  Server.Fail("TTDataSet.SQLObjectExists", "Login failed");
  // Server errors reach the caller.
  EXPECT_THROW(TTDataSet::SQLObjectExists("Customer", sotUserTable), Exception);
}

// The catalogue questions answered by the embedded engine's own catalogue.
TEST(DataSetCLEmbedded, CatalogueQuestionsOnTheEmbeddedEngine) {
  if (!EmbeddedEngineAvailable()) GTEST_SKIP() << "no embedded engine in this build";
  testing::TTempFolder folder;
  testing::TDictionaryTables tables(folder.File("hotel.db"));
  tables.Create({"Customer"});
  // The view lets the tests tell a view from a table.
  tables.Connection().Prepare("CREATE VIEW CustomerNames AS SELECT CustomerNumber, LastName FROM Customer")->Execute({});
  // This connection file points the state at the embedded database; SetConnected resolves hotel.db
  // against the file's folder.
  std::ofstream(folder.File("UserId.Sys")) << "[Database]\nServerName=(embedded)\nDatabaseName=hotel.db\n";
  TDbUserCollection users;
  TDbUser* user = TDbUserSys::Create(&users, folder.File("UserId.Sys"), ptNormal);
  TMSQLConnection state(nullptr);
  state.SetDbUser(user);
  state.SetupConnection("1", user->Params(), false, 2000);
  state.SetConnected(true);
  // Queries without an explicit state now go to this connection. The source is cleared at the end
  // because state is destroyed with the test.
  SetDefaultStateSource([&state] { return &state; });
  // A fresh cache, so no answer cached by other tests counts here.
  DataSetCL::TUnitController::Initialization();

  const struct {
    const char* Name;
    TSQLObjectType Type;
    bool Exists;
  } objects[] = {{"Customer", sotUserTable, true},        {"CUSTOMER", sotUserTable, true},
                 {"CustomerNames", sotView, true},        {"CustomerNames", sotUserTable, false},
                 {"Customer", sotView, false},            {"NoSuchTable", sotUserTable, false},
                 {"GetNextNumber", sotStoredProcedure, false}};
  // An object matches only by name and type: the view is no user table and the table is no view;
  // names match regardless of case.
  for (const auto& o : objects)
    EXPECT_EQ(TTDataSet::SQLObjectExists(o.Name, o.Type), o.Exists) << o.Name << " " << o.Type;

  const struct {
    const char* Field;
    const char* Table;
    bool Exists;
  } columns[] = {{"LastName", "Customer", true},          {"lastname", "customernames", true},
                 {"CustomerTypeNumber", "CustomerNames", false}, {"NoSuchColumn", "Customer", false},
                 {"LastName", "NoSuchTable", false}};
  // Columns of views count too, as lastname in customernames shows.
  for (const auto& c : columns)
    EXPECT_EQ(TTDataSet::CheckIfFieldExistsSQL(c.Field, c.Table), c.Exists) << c.Field << " " << c.Table;

  // A column added later is still missing for this process.
  tables.Connection().Prepare("ALTER TABLE Customer ADD NoSuchColumn INT")->Execute({});
  // The cached "missing" answer wins over the new column until Initialization drops the cache.
  EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL("NoSuchColumn", "Customer"));
  DataSetCL::TUnitController::Initialization();
  EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL("NoSuchColumn", "Customer"));
  SetDefaultStateSource(nullptr);
}

// The unit's start-up reads the entry texts in the current language and
// makes the cache; its shut-down frees both.
TEST(DataSetCLUnit, StartUpReadsTheEntryTextsAndShutDownReleasesThem) {
  // With the units stopped, the entry texts are empty.
  TUnitsStopped stopped;
  EXPECT_EQ(ExtQueryAsStringsTexts[eqastAll], "");
  // The language table entry replaces the All text; the other entries keep their built-in texts.
  SetLanguageTable({{"DataSetCL.ExtQueryAsStringsTexts.3", "<Alla>"}});
  DataSetCL::StartUp();
  // Clearing the table right after StartUp shows that the texts were read at start-up and kept.
  SetLanguageTable({});
  EXPECT_EQ(ExtQueryAsStringsTexts[eqastNone], "<None>");
  EXPECT_EQ(ExtQueryAsStringsTexts[eqastAll], "<Alla>");
  TTDataSet::FieldExistsSQLCache().AddField("A", "B", true);
  // ShutDown clears the texts and frees the cache that holds A and B.
  DataSetCL::ShutDown();
  EXPECT_EQ(ExtQueryAsStringsTexts[eqastNone], "");
  // Made again on first use after the shut-down, empty.
  EXPECT_EQ(TTDataSet::FieldExistsSQLCache().Check("A", "B"), TTDataSet::fessNotInCache);
  // Frees the cache that FieldExistsSQLCache has just made again.
  DataSetCL::TUnitController::Finalization();
}

}  // namespace
}  // namespace mirvano
