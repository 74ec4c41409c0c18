// The customer entity on the scripted server: the exact statements of the
// select builders, the hand-written queries and the stored procedures, and
// the column probe when the database lacks the optional column.
#include "entities/CustomerFX.h"

#include <gtest/gtest.h>

#include "data/MirvanoFX.h"
#include "data/ScriptedStates_testutil.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

using testing::TScriptedServer;

// Every test here runs against the scripted server, and SetUp answers the column probe with the
// column's name.
class CustomerFXTest : public testing::TScriptedStatesTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because it provides the server that the probe answer is scripted
    // on.
    TScriptedStatesTest::SetUp();
    // The database has the optional column.
    Server.On("TTDataSet.CheckIfFieldExistsSQL",
              TScriptedServer::Scalar("Name", TDbxValue::FromText("GlobalGiftTokenHotelId"), ftString));
  }
  // The calls whose text holds the fragment.
  std::vector<TScriptedServer::TCall> CallsWith(const std::string& fragment) {
    // Keeps every recorded call whose statement text contains the fragment, in call order.
    std::vector<TScriptedServer::TCall> out;
    for (const auto& c : Server.Calls())
      if (c.Sql.find(fragment) != std::string::npos) out.push_back(c);
    return out;
  }
  // The statement that the query builds, without sending it.
  static String Built(TCustomerFX& q) {
    // CreateSQL fills SQL from the select, condition and order parts without opening, so nothing
    // is sent.
    q.CreateSQL();
    return Lf(q.SQL().Text());
  }
  // The text with every CR LF as LF.
  static String Lf(String s) {
    // Erasing one character at the CR keeps the LF; each pass searches again from the start until
    // no CR LF is left.
    for (size_t at; (at = s.find("\r\n")) != String::npos;) s.erase(at, 1);
    return s;
  }

  // Keeps the framework units initialised for the whole life of each test.
  TUnitsRunning Units;
};

TEST_F(CustomerFXTest, ColumnProbeDropsTheOptionalColumnTheDatabaseLacks) {
  {
    // The inner block ends this entity before the second one is built, so the second can only take
    // the answer from the cache.
    TCustomerFX q(nullptr, Writable.get());
    EXPECT_EQ(q.Name(), "CustomerFX");
    EXPECT_GE(q.TableDef()->Exist("GlobalGiftTokenHotelId"), 0);
  }
  // Asked once per process: the second entity takes the answer from the cache.
  TCustomerFX again(nullptr, Writable.get());
  // Only one probe call reaches the server for both entities.
  EXPECT_EQ(CallsWith("CheckIfFieldExistsSQL").size(), 1u);
}

// No probe answer is scripted in this fixture; the test scripts an empty one itself.
class CustomerFXWithoutGiftTokenTest : public testing::TScriptedStatesTest {
 protected:
  TUnitsRunning Units;
};

TEST_F(CustomerFXWithoutGiftTokenTest, ColumnProbeDropsTheOptionalColumnTheDatabaseLacks) {
  // An empty result table means the column does not exist.
  Server.On("TTDataSet.CheckIfFieldExistsSQL", TScriptedServer::Table({{"Name", ftString}}, {}));
  TCustomerFX q(nullptr, Writable.get());
  EXPECT_LT(q.TableDef()->Exist("GlobalGiftTokenHotelId"), 0);
  EXPECT_GE(q.TableDef()->Exist("DIBSHotelID"), 0);
  // With the attribute gone from the definition, reading the property raises an error, while the
  // other columns such as DIBSHotelID stay.
  EXPECT_THROW(q.Properties()->GlobalGiftTokenHotelId(), Exception);
}

TEST_F(CustomerFXTest, HotelSelectsWriteTheirStatementsExactly) {
  TCustomerFX q(nullptr, Writable.get());
  // An empty list gives a constant 0 for Checked instead of a function call.
  q.SelectWithHotelsChecked("");
  EXPECT_EQ(Built(q),
            "/*TCustomerFX.SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,\n"
            "0 AS Checked FROM dbo.Customer WITH (NOLOCK) \n"
            "WHERE (HotelNumber>0 OR LocalHotel=1)\n"
            "AND ISNULL(Customer.MarkAsDeleted, 0) = 0\n"
            "ORDER By Customer.HotelNumber\n");

  // The list reaches the server only as a parameter; "sorted by name" orders
  // by hotel number too.
  TCustomerFX byName(nullptr, Writable.get());
  // The list text, quote and dashes included, becomes the value of the one parameter; the
  // statement holds only a placeholder.
  byName.SelectWithHotelsCheckedSortedByName("1,12'--");
  // The answer is scripted before Open so that the open finds an empty table for this statement.
  Server.On("IsHotelInHotelList", TScriptedServer::Table({{"HotelNumber", ftInteger}}, {}));
  byName.Open();
  const auto sent = CallsWith("IsHotelInHotelList");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Lf(sent[0].Sql),
            "SELECT HotelNumber, CustomerNumber, LastName AS Name,\n"
            "CASE WHEN dbo.IsHotelInHotelList(HotelNumber, ?) = 1 THEN 1 ELSE 0 END AS Checked FROM "
            "dbo.Customer WITH (NOLOCK) \n"
            "WHERE (HotelNumber>0 OR LocalHotel=1)\n"
            "AND ISNULL(Customer.MarkAsDeleted, 0) = 0\n"
            "ORDER By Customer.HotelNumber\n");
  ASSERT_EQ(sent[0].Params.size(), 1u);
  EXPECT_EQ(sent[0].Params[0].AsText(), "1,12'--");

  TCustomerFX exists(nullptr, Writable.get());
  // A Null HotelNumber is compared as -1, so asking for -1 would also match rows that have no
  // hotel number.
  exists.SelectHotelNumberExists(4);
  EXPECT_EQ(Built(exists),
            "SELECT Customer.HotelNumber FROM dbo.Customer WITH (NOLOCK) \n"
            "WHERE IsNull(HotelNumber, -1) = 4\n");

  TCustomerFX geo(nullptr, Writable.get());
  geo.SelectWithGeographic();
  EXPECT_EQ(Built(geo),
            "SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS CustomerGeographics "
            "FROM dbo.Customer WITH (NOLOCK) LEFT OUTER JOIN dbo.CustomerGeographic WITH (NOLOCK) ON "
            "Customer.CustomerNumber=CustomerGeographic.CustomerNumber\n");
}

TEST_F(CustomerFXTest, LinkSelectsWriteTheirStatementsExactly) {
  TCustomerFX link(nullptr, Writable.get());
  // clContactPerson appears in the statement as LinkTypeNumber 1, and the customer number is
  // written as a literal.
  link.SelectLink(16, clContactPerson);
  EXPECT_EQ(Built(link),
            "/*TCustomerFX.SelectLink*/ SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, "
            "ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName "
            "FROM dbo.Customer WITH (NOLOCK) INNER JOIN dbo.CustomerLinks WITH (NOLOCK) ON "
            "CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber\n"
            "WHERE CustomerLinks.CustomerNumber=16\n"
            "AND CustomerLinks.LinkTypeNumber=1\n"
            "ORDER BY Customer.LastName\n");

  TCustomerFX linked(nullptr, Writable.get());
  linked.SelectLinkedCustomers(9);
  // One statement, its lines separated by CR LF.
  ASSERT_EQ(linked.SelectSQL().Count(), 1);
  EXPECT_NE(linked.SelectSQL()[0].find("UPLINK, \r\n  RTRIM"), String::npos);
  // Both halves share this column list. They differ only in the join column and in which link
  // column must equal 9, so links in both directions appear.
  const String half1 =
      "  CASE WHEN CustomerLinks.CustomerNumber = 9 THEN 1 ELSE 0 END UPLINK, \n"
      "  RTRIM(LTRIM(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, "
      "ISNULL(Customer.LastName, '')))) FullName, \n"
      "  Customer.CustomerTypeNumber, \n  Customer.CustomerNumber, \n  Customer.Address1, \n"
      "  Customer.ZipCodeOverWrite, \n  Customer.CityOverWrite \nFROM CustomerLinks WITH (NOLOCK) \n";
  EXPECT_EQ(Built(linked),
            "SELECT \n" + half1 +
                "  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber \n"
                "WHERE CustomerLinks.LinkTypeNumber = 0 \n  AND CustomerLinks.CustomerNumber = 9\n"
                "  AND Customer.MarkAsDeleted = 0 \nUNION \nSELECT \n" +
                half1 +
                "  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber \n"
                "WHERE CustomerLinks.LinkTypeNumber = 0 \n  AND CustomerLinks.CustomerLinkNumber = 9\n"
                "  AND Customer.MarkAsDeleted = 0 \nORDER BY Customer.CustomerNumber \n");
}

TEST_F(CustomerFXTest, FieldSetSelectsListTheirColumnsInTheFixedOrder) {
  struct Case {
    const char* name;
    std::function<void(TCustomerFX&)> build;
    String expected;
  };
  // All field-set forms share the same FROM clause with the default mail address join.
  const String head = " FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) \n"
                      " ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND\n"
                      "    MailAddresses.MailAddressType = 0\n";
  // cftAll selects Customer.*, and customer 0 with ctNotDefined adds no customer or type
  // condition. Other sets list their columns in a fixed order whatever the set's order, followed
  // by MarkAsDeleted. ctCompany is written as type 2, and csoExcludeDeleted adds the ISNULL line.
  const std::vector<Case> cases = {
      {"linked to me, all customers",
       [](TCustomerFX& q) { q.SelectCustomersLinkedToMe(0, TCustomerFieldTypeSet{cftAll}, ctNotDefined); },
       "SELECT Customer.*, MailAddresses.MailAddress " + head +
           "  JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber\n"
           "AND CustomerLinks.LinkTypeNumber=0\n"},
      {"linked to by me, companies",
       [](TCustomerFX& q) {
         q.SelectCustomersLinkedToByMe(5, TCustomerFieldTypeSet{cftLastName, cftCustomerNumber}, ctCompany);
       },
       "SELECT Customer.CustomerNumber, Customer.LastName,MarkAsDeleted" + head +
           "  JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerNumber=Customer.CustomerNumber\n"
           "AND CustomerLinks.CustomerLinkNumber=5\nAND CustomerLinks.LinkTypeNumber=0\n"
           "AND Customer.CustomerTypeNumber=2\n"},
      {"my contact persons, live only",
       [](TCustomerFX& q) {
         q.SelectMyContactPersons(5, TCustomerFieldTypeSet{cftEmail, cftFullName, cftPhoneNumber},
                                  TCustomerSelectOptionSet{csoExcludeDeleted});
       },
       "SELECT Customer.PhoneNumber, MailAddresses.MailAddress, (LTRIM(IsNull(FirstName,'')+' '+"
       "IsNull(LastName,''))) AS FullName,MarkAsDeleted" +
           head +
           "  JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber\n"
           "AND CustomerLinks.CustomerNumber=5\nAND CustomerLinks.LinkTypeNumber=1\n"
           "AND ISNULL(Customer.MarkAsDeleted, 0) = 0\n"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh entity, so no line from an earlier case carries over.
    TCustomerFX q(nullptr, Writable.get());
    c.build(q);
    EXPECT_EQ(Built(q), c.expected) << c.name;
  }
}

TEST_F(CustomerFXTest, NumberListsAreBoundAsIntegerParameters) {
  TCustomerFX owners(nullptr, Writable.get());
  // "101, 102" becomes two integer parameters, with the space dropped. The hotel number is written
  // as a literal.
  owners.SelectOwnerCustomer("101, 102", 3);
  Server.On("INNER JOIN dbo.Rooms", TScriptedServer::Table({{"CustomerNumber", ftInteger}}, {}));
  owners.Open();
  const auto sent = CallsWith("INNER JOIN dbo.Rooms");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Lf(sent[0].Sql),
            "SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer  WITH (NOLOCK) \n"
            "INNER JOIN dbo.Rooms  WITH (NOLOCK)  ON Rooms.CustomerNumber = Customer.CustomerNumber\n"
            "WHERE Rooms.Number IN (?,?)\n"
            "AND Rooms.HotelNumber = 3\n"
            "AND OwnerSettlementType > 0\n"
            "ORDER BY Rooms.Number\n");
  // One parameter is bound per list item, in list order.
  ASSERT_EQ(sent[0].Params.size(), 2u);
  EXPECT_EQ(sent[0].Params[0].AsText(), "101");
  EXPECT_EQ(sent[0].Params[1].AsText(), "102");

  TCustomerFX count(nullptr, Writable.get());
  // The built text shows the named parameter; the server gets it as "?". A negated list uses NOT
  // IN.
  count.SelectCustomersByPersonelCount("4", true);
  EXPECT_EQ(Built(count),
            "Select count(CustomerNumber) as CustomerCount from dbo.Customer  WITH (NOLOCK) \n"
            "WHERE SalesManNumber NOT IN (:pInList0)\n");
}

// A list item that is no integer raises the conversion error; the query keeps
// what it had and nothing reaches the server.
TEST_F(CustomerFXTest, AListItemThatIsNoIntegerIsRefusedAndNothingIsSent) {
  // The list is refused if any item is empty or is not an integer. An empty list is refused by
  // SelectGeographics; the other two calls get "x" instead, because there an empty list means no
  // restriction.
  for (const String bad : {"1,2) OR (1=1", "7,x", "", "3,,4"}) {
    TCustomerFX q(nullptr, Writable.get());
    q.SelectWithGeographic();
    Server.ClearCalls();
    EXPECT_THROW(q.SelectGeographics(bad), EConvertError) << bad;
    // The refused call leaves no condition line behind.
    EXPECT_EQ(q.WhereSQL().Count(), 0) << bad;
    EXPECT_THROW(q.SelectOwnerCustomer(bad.empty() ? String("x") : bad, -1), EConvertError) << bad;
    EXPECT_THROW(TCustomerFX::CustomersByPersonelCount(bad.empty() ? String("x") : bad, false), EConvertError);
    // The error is raised before any statement is built, so the server sees no call at all.
    EXPECT_TRUE(Server.Calls().empty()) << bad;
  }
}

TEST_F(CustomerFXTest, HandWrittenQueriesSendTheirTextAndParameters) {
  Server.On("WHERE LastName = ?", TScriptedServer::Scalar("HotelNumber", TDbxValue::FromInt(3)));
  // The last name, quote included, is sent only as a parameter, and the type condition is literal
  // text.
  EXPECT_EQ(TCustomerFX::GetHotelNumberFromLastName("O'Hara"), 3);
  auto sent = CallsWith("WHERE LastName");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Lf(sent[0].Sql),
            "SELECT HotelNumber\nFROM Customer WITH (NOLOCK)\nWHERE LastName = ?\n"
            "AND CustomerTypeNumber = 7\n");
  EXPECT_EQ(sent[0].Params[0].AsText(), "O'Hara");

  Server.On("FROM Attachment", TScriptedServer::Scalar("", TDbxValue::FromInt(2)));
  // Two matching attachments count as having a signature file. The customer and the file group are
  // bound as parameters.
  EXPECT_TRUE(TCustomerFX::CustomerHasSignatureFile(16));
  sent = CallsWith("FROM Attachment");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Lf(sent[0].Sql),
            "SELECT COUNT(*)\nFROM Attachment WITH (NOLOCK)\nINNER JOIN CustomerAttachmentXTab WITH (NOLOCK) ON "
            "Attachment.AttachmentNumber = CustomerAttachmentXTab.AttachmentNumber\n"
            "WHERE CustomerAttachmentXTab.CustomerNumber = ?\n  AND Attachment.FileGroup = ?\n");
  ASSERT_EQ(sent[0].Params.size(), 2u);
  EXPECT_EQ(sent[0].Params[0].AsText(), "16");
  EXPECT_EQ(sent[0].Params[1].AsText(), "7");

  Server.On(" NUMBER ", TScriptedServer::Scalar("NUMBER", TDbxValue::FromInt(3)));
  // The link number is the sum of the live customers linked both ways, counted with the same two
  // conditions as the SelectLinkedCustomers halves.
  EXPECT_EQ(TCustomerFX::LinkNumber(9), 3);
  sent = CallsWith(" NUMBER ");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Lf(sent[0].Sql),
            "SELECT \n (SELECT COUNT (*) \n  FROM CustomerLinks WITH (NOLOCK) \n"
            "    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber \n"
            "  WHERE CustomerLinks.LinkTypeNumber = 0 \n    AND CustomerLinks.CustomerNumber = 9\n"
            "    AND Customer.MarkAsDeleted = 0) + \n (SELECT COUNT (*) \n  FROM CustomerLinks WITH (NOLOCK) \n"
            "    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber \n"
            "  WHERE CustomerLinks.LinkTypeNumber = 0 \n    AND CustomerLinks.CustomerLinkNumber = 9\n"
            "    AND Customer.MarkAsDeleted = 0) NUMBER \n");

  Server.On("FROM Reservations", TScriptedServer::Table({{"Cell", ftString}, {"Phone", ftString}},
                                                         {{TDbxValue::FromText("070"), TDbxValue::FromText("08")}}));
  // The reference and guest numbers are written into the WHERE text as literals; the first row
  // gives Cell and Phone.
  const TCustomerPhoneNumbers phones = TCustomerFX::GetReservationAddressPhoneNumber(120, 2);
  EXPECT_EQ(phones.Cell, "070");
  EXPECT_EQ(phones.Phone, "08");
  sent = CallsWith("FROM Reservations");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].Sql.find("WHERE (Reservations.ReferenceNumber = 120) AND (Reservations.GuestNumber = 2) AND "
                             "(ReservationAddressXTab.AddressTypeNumber = 1)"),
            std::string::npos);
}

TEST_F(CustomerFXTest, FollowupBoxSelectAppendsItsLinesAndCondition) {
  TCustomerFX q(nullptr, Writable.get());
  // The follow-up number becomes the condition. The customer number does not appear in the built
  // statement.
  q.SelectForFollowupBox(8, 16);
  EXPECT_EQ(Built(q),
            "SELECT Customer.Customernumber, Customer.CustomerTypeNumber, RTRIM(LTRIM(ISNULL(Customer.FirstName, "
            "'') + ' '+ Customer.LastName)) AS FullName, \n"
            "  Customer.PhoneNumber, Customer.Address1, Customer.Address2, Customer.Address3, \n"
            "  RTRIM(LTRIM(Customer.ZipCodeOverwrite + ' '+ Customer.CityOverWrite)) AS PostBy, \n"
            "  Customer.PhoneNumber, MailAddresses.MailAddress EMail \n"
            "FROM Customer  WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) \n"
            " ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND\n"
            "    MailAddresses.MailAddressType = 0\n"
            "  JOIN CustomerXTABFollowUP WITH (NOLOCK) on Customer.Customernumber = "
            "CustomerXTABFollowUP.Customernumber \n"
            "WHERE CustomerXTABFollowUP.FollowupNumber = 8\n");
}

TEST_F(CustomerFXTest, StoredProceduresRunWithTheirParameters) {
  // The procedure's parameters are scripted so that the call can bind old and new customer numbers
  // in that order.
  Server.OnProcedure("dbo.CopyAttachments", {{"@OldCustomerNumber", ftInteger}, {"@NewCustomerNumber", ftInteger}});
  TCustomerFX::CopyAttachments(Writable.get(), 16, 17);
  auto calls = CallsWith("CopyAttachments");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].Params.size(), 2u);
  EXPECT_EQ(calls[0].Params[0].AsText(), "16");
  EXPECT_EQ(calls[0].Params[1].AsText(), "17");

  const TDbxResult info = TScriptedServer::Table(
      {{"Deleted", ftInteger}, {"TotalRowsAffected", ftInteger}, {"TimeSpent", ftTimeStamp}},
      {{TDbxValue::FromInt(4), TDbxValue::FromInt(9), TDbxValue::FromDateTime(0.5)}});
  Server.OnProcedure("dbo.DeleteOldCustomers", {{"@DeletedFrom", ftInteger}}, {}, info);
  // The program part is sent as its integer. The result row's Deleted, TotalRowsAffected and
  // TimeSpent fill the returned info.
  const TDeleteInfo old = TCustomerFX::DeleteOldCustomers(Writable.get(), static_cast<TProgramPart>(3));
  EXPECT_EQ(old.Deleted, 4);
  EXPECT_EQ(old.TotalRowsAffected, 9);
  EXPECT_DOUBLE_EQ(old.TimeSpent, 0.5);
  calls = CallsWith("DeleteOldCustomers");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Params[0].AsText(), "3");

  // Without the procedure nothing runs and the result is all zero.
  Server.On("FROM sysobjects", TScriptedServer::Scalar("", TDbxValue::FromInt(0)));
  // A count of 0 from sysobjects means there is no procedure, so no call is made and the info
  // stays zero.
  TDeleteInfo none = TCustomerFX::DeleteInvalidCustomers(Writable.get());
  EXPECT_EQ(none.Deleted, 0);
  EXPECT_TRUE(CallsWith("{call dbo.DeleteInvalidCustomers").empty());
  // Once the procedure exists, it runs on the given state and its row fills the info.
  Server.On("FROM sysobjects", TScriptedServer::Scalar("", TDbxValue::FromInt(1)));
  Server.OnProcedure("dbo.DeleteInvalidCustomers", {}, {}, info);
  none = TCustomerFX::DeleteInvalidCustomers(Writable.get());
  EXPECT_EQ(none.Deleted, 4);
  EXPECT_EQ(none.TotalRowsAffected, 9);
}

}  // namespace
}  // namespace mirvano
