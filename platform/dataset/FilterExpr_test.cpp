#include "platform/dataset/FilterExpr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dataset/ClientDataSet.h"

namespace mirvano {
namespace {

// Rows (Id, Name, Amount, Born).
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rows.FieldDefs().Add("Id", ftInteger);
    Rows.FieldDefs().Add("Name", ftString, 20);
    Rows.FieldDefs().Add("Amount", ftBCD, 19);
    Rows.FieldDefs().Add("Born", ftDateTime);
    Rows.CreateDataSet();
    const struct {
      int Id;
      const char* Name;
      const char* Amount;
      double Born;
    } rows[] = {{1, "O'Brien", "10.5", 45000}, {2, "anna", "-2", 45001}, {3, "Anna", nullptr, 0}, {4, "Bo", "0.25", 44000}};
    for (const auto& r : rows) {
      Rows.Append();
      Rows.FieldByName("Id").SetAsInteger(r.Id);
      Rows.FieldByName("Name").SetAsString(r.Name);
      if (r.Amount != nullptr) Rows.FieldByName("Amount").SetAsBCD(r.Amount);
      if (r.Born != 0) Rows.FieldByName("Born").SetAsDateTime(r.Born);
      Rows.Post();
    }
  }

  std::vector<int> Ids() {
    std::vector<int> ids;
    for (Rows.First(); !Rows.Eof(); Rows.Next()) ids.push_back(Rows.FieldByName("Id").AsInteger());
    return ids;
  }

  TClientDataSet Rows;
};

TEST_F(FilterTest, GrammarSelectsTheRows) {
  const struct {
    const char* Filter;
    bool CaseInsensitive;
    std::vector<int> Ids;
  } cases[] = {
      {"Name = 'O''Brien'", false, {1}},
      {"Name = 'anna'", false, {2}},
      {"Name = 'anna'", true, {2, 3}},
      {"name <> 'Bo'", false, {1, 2, 3}},
      {"Id >= 2 AND Id < 4", false, {2, 3}},
      {"Id = 1 OR Id = 4 AND Name = 'x'", false, {1}},  // AND binds closer
      {"(Id = 1 OR Id = 4) AND Name = 'Bo'", false, {4}},
      {"NOT Id = 1 AND NOT (Id > 3)", false, {2, 3}},
      {"Amount > 0.3", false, {1}},
      {"Amount <= -2", false, {2}},
      {"Amount = 10.50", false, {1}},
      {"Amount <> 0", false, {1, 2, 4}},  // a Null compares false
      {"NOT Amount = 0", false, {1, 2, 3, 4}},
      {"Amount = '0.25'", false, {4}},    // a text read as a number
      {"Born > '2023-03-01'", false, {1, 2}},
      {"[Id] <= 1", false, {1}},
      {"  id=3  ", false, {3}},
      {"Name > 'B' ", false, {1, 2, 4}},  // texts compare by character
  };
  for (const auto& c : cases) {
    Rows.SetFiltered(false);
    Rows.SetFilterOptions(c.CaseInsensitive ? TFilterOptions{foCaseInsensitive} : 0u);
    Rows.SetFilter(c.Filter);
    Rows.SetFiltered(true);
    EXPECT_EQ(Ids(), c.Ids) << c.Filter;
  }
}

TEST_F(FilterTest, BadTextsFailWhenTheyTakeEffect) {
  for (const char* bad : {"Name = 'x", "Id >", "(Id = 1", "Id = 1)", "Id", "Id = 1 AND", "Id ! 2", "Missing = 1"}) {
    Rows.SetFiltered(false);
    Rows.SetFilter(bad);
    EXPECT_THROW(
        {
          Rows.SetFiltered(true);
          Ids();
        },
        EDatabaseError)
        << bad;
  }
}

}  // namespace
}  // namespace mirvano
