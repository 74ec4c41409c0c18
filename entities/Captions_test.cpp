// The caption units and the change of language.
#include <gtest/gtest.h>

#include "entities/Captions_testutil.h"
#include "entities/CustomerKL.h"
#include "entities/FolioKL.h"
#include "entities/ReportAutomationKL.h"
#include "entities/TranslationTL.h"
#include "framework/FrameworkUnits_testutil.h"

namespace mirvano {
namespace {

// Copies a fixed array into a vector so that a snapshot taken before a language change can be
// compared with the array after it.
template <class T, std::size_t N>
std::vector<T> ToVector(const T (&AArray)[N]) {
  return std::vector<T>(AArray, AArray + N);
}

// Column layouts are compared by caption only; ACount must not exceed the array's length (39 for
// the customer grid).
std::vector<String> Captions(const TColumnProperty* AColumns, int ACount) {
  std::vector<String> out;
  for (int i = 0; i < ACount; ++i) out.push_back(AColumns[i].Caption);
  return out;
}

TEST(Captions, LoadedAtStartUp) {
  // The units are started and stopped inside the test, so both the loading and the clearing of the
  // texts can be checked.
  TUnitsStopped stopped;
  StartUnits();
  // Once started, there is exactly one shared handler, and it is the folio one.
  ASSERT_TRUE(TRessourceHandlerList::HasShared());
  ASSERT_EQ(TRessourceHandlerList::Shared()->Count(), 1);
  EXPECT_NE(dynamic_cast<TFolioRAH*>(TRessourceHandlerList::Shared()->Items(0)), nullptr);

  // These indices have an empty base text; every other folio message must be non-empty.
  for (int i = 0; i < FolioMessageCount; ++i) {
    const bool empty = i == 5 || i == 14 || i == 15 || i == 23 || i == 27 || i == 46 || i == 47 || i == 49 ||
                       i == 50 || i == 52 || i == 54 || i == 60 || i == 61;
    EXPECT_EQ(FolioMessages[i].empty(), empty) << i;
  }
  EXPECT_EQ(FolioMessages[3], "Type a lastname.");
  // The "\r" inside the base text is kept as it is.
  EXPECT_EQ(FolioMessages[9], "No Card to Cancel!\r(No transactions or all transactions are closed)");
  EXPECT_EQ(FolioMessages[72].substr(0, 26), "Customer (address) update ");

  // Column layouts: fixed texts, dictionary names and captions.
  EXPECT_EQ(FolioGridColumns[0].Field, "C.LastName");
  EXPECT_EQ(FolioGridColumns[0].FieldName, "HotelName");
  EXPECT_EQ(FolioGridColumns[1].FieldName, "BillNumber");
  EXPECT_EQ(FolioGridColumns[3].Field, "");
  EXPECT_EQ(FolioGridColumns[8].FieldName, "LINK");
  EXPECT_EQ(FolioGridColumns[25].FieldName, "Status");
  EXPECT_EQ(FolioGridColumns[25].Caption, "Status");
  for (const TColumnProperty& c : FolioGridColumns) {
    EXPECT_EQ(c.Width, -1);
    EXPECT_EQ(c.SortOrder, sortNone);
  }
  // Exactly one customer column carries a sort order, FullName ascending.
  int sorted = 0;
  for (const TColumnProperty& c : CustomerGridColumns) {
    EXPECT_FALSE(c.FieldName.empty());
    if (c.SortOrder != sortNone) {
      ++sorted;
      EXPECT_EQ(c.FieldName, "FullName");
      EXPECT_EQ(c.SortOrder, sortAscending);
    }
  }
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(CustomerGridColumns[0].FieldName, "MARKASDELETED");
  EXPECT_EQ(CustomerGridColumns[16].FieldName, "MailAddress");
  EXPECT_EQ(CustomerGridColumns[31].Caption, "P.O.S.");
  EXPECT_EQ(CustomerGridColumns[38].Width, 80);
  EXPECT_EQ(CustomerSearchFieldCaptions[4], "Lastname / Company name");
  EXPECT_EQ(ReportAutomationTypeCaptions[13], "New / Changed / Cancelled");
  EXPECT_EQ(ReportAutomationPeriodCaptions[12], "Next year");
  StopUnits();
  // Stopping removes the shared list and empties the loaded texts, both the messages and the
  // column fields.
  EXPECT_FALSE(TRessourceHandlerList::HasShared());
  EXPECT_TRUE(FolioMessages[3].empty());
  EXPECT_TRUE(CustomerGridColumns[0].FieldName.empty());
}

// Overrides are given for the customer and report arrays too, yet only the folio ones must change.
TEST(Captions, ChangeLanguageReloadsTheFolioCaptionsOnly) {
  TUnitsStopped stopped;
  StartUnits();
  const std::vector<String> messagesBefore = ToVector(FolioMessages);
  const std::vector<String> customerBefore = Captions(CustomerGridColumns, 39);
  const std::vector<String> statusBefore = ToVector(CustomerStatusCaptions);
  const std::vector<String> reportBefore = ToVector(ReportAutomationFormatCaptions);
  {
    // Override keys follow the "<prefix>.<index>" resource names, with the unit and array as the
    // prefix.
    TLanguageScope language({{"FolioKL.FolioMessages.3", "Skriv ett efternamn."},
                             {"FolioKL.FolioGridColumns.1", "Nota"},
                             {"CustomerKL.CustomerGridColumns.0", "Aktiv"},
                             {"CustomerKL.CustomerStatusCaptions.1", "Möjlig"},
                             {"ReportAutomationKL.ReportAutomationFormatCaptions.4", "Kalkyl"}});
    // Only the folio handler is in the shared list, so only the folio arrays are reloaded.
    TRessourceHandlerList::ChangeLanguage();
    std::vector<String> expected = messagesBefore;
    expected[3] = "Skriv ett efternamn.";
    EXPECT_EQ(ToVector(FolioMessages), expected);
    EXPECT_EQ(FolioGridColumns[1].Caption, "Nota");
    // A reload replaces only the caption; the column's FieldName keeps its value.
    EXPECT_EQ(FolioGridColumns[1].FieldName, "BillNumber");
    EXPECT_EQ(FolioGridColumns[2].Caption, "Invoice");
    EXPECT_EQ(Captions(CustomerGridColumns, 39), customerBefore);
    EXPECT_EQ(ToVector(CustomerStatusCaptions), statusBefore);
    EXPECT_EQ(ToVector(ReportAutomationFormatCaptions), reportBefore);
  }
  // Back to the base language.
  TRessourceHandlerList::ChangeLanguage();
  // The overrides ended with the scope, so a second reload brings back the base texts.
  EXPECT_EQ(ToVector(FolioMessages), messagesBefore);
  EXPECT_EQ(FolioGridColumns[1].Caption, "Bill");
  StopUnits();
  // Without a shared list nothing happens.
  TRessourceHandlerList::ChangeLanguage();
  // With no shared list, ChangeLanguage must not create one.
  EXPECT_FALSE(TRessourceHandlerList::HasShared());
}

}  // namespace
}  // namespace mirvano
