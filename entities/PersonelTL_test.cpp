// The login information record and its twin.
#include "entities/PersonelTL.h"

#include <gtest/gtest.h>

namespace mirvano {
namespace {

// Constructed with false, the record has no twin, so Old() stays null throughout; the defaults are
// 0, an empty login and false, and each setter simply replaces the stored value.
TEST(LoginInfoClass, WithoutTwinSettersOnlyStore) {
  TLoginInfoClass info(false);
  EXPECT_EQ(info.Old(), nullptr);
  EXPECT_EQ(info.UserId(), 0);
  EXPECT_EQ(info.UserLogin(), "");
  EXPECT_FALSE(info.IsMasterLogin());
  info.SetUserId(5);
  info.SetUserLogin("anna");
  EXPECT_EQ(info.UserId(), 5);
  EXPECT_EQ(info.UserLogin(), "anna");
  EXPECT_EQ(info.Old(), nullptr);
}

TEST(LoginInfoClass, TwinReportsAChangeOfUserFromAndTo) {
  // Constructed with true, the record creates a twin, which Old() returns.
  TLoginInfoClass info(true);
  ASSERT_NE(info.Old(), nullptr);
  // The twin itself is constructed without a twin, so the chain of earlier values is one level
  // deep.
  EXPECT_EQ(info.Old()->Old(), nullptr) << "a twin has no twin of its own";

  // The first user logs in, then a second one.
  const auto login = [&info](std::int32_t id, const String& code, TUserGroup group, TUserType type,
                             std::int32_t department, TSelectorAreaFunctions area, double expires) {
    // Each setter first copies the record's current value of that field into the twin and then
    // stores the new value, so after two calls of this lambda the twin holds the values of the
    // first call field by field.
    info.SetUserId(id);
    info.SetUserLogin(code);
    info.SetUserFirstName(code + "-first");
    info.SetUserLastName(code + "-last");
    info.SetUserPassword(code + "-pw");
    info.SetUserGroup(group);
    info.SetUserType(type);
    info.SetDepartmentId(department);
    info.SetDepartmentName(code + "-dept");
    info.SetHotelId(department * 10);
    info.SetHotelNumber(department + 1);
    info.SetHotelName(code + "-hotel");
    info.SetExpires(expires);
    info.SetExpiresIn(id * 2);
    info.SetTerminal(code + "-pc");
    info.SetNoPicture(id == 5);
    info.SetWebupdate(id == 5);
    info.SetRunScheduled(expires + 1);
    info.SetIsMasterLogin(id == 5);
    info.SetPreferredLanguageId(id + 100);
    info.SetCashDeskId(id + 200);
    info.SetArea(area);
  };
  // Worked values for anna (id 5, department 3, expires 46000.5): HotelId 30, HotelNumber 4,
  // ExpiresIn 10, RunScheduled 46001.5, language 105, cash desk 205, and the three flags true
  // because id is 5.
  login(5, "anna", ugSupervisor, utOrdinary, 3, afExecCashier, 46000.5);
  login(7, "bo", ugUser, utAutoNight, 4, afExecNightAudit, 46100.25);

  const TLoginInfoClass& old = *info.Old();
  EXPECT_EQ(old.UserId(), 5);
  EXPECT_EQ(old.UserLogin(), "anna");
  EXPECT_EQ(old.UserFirstName(), "anna-first");
  EXPECT_EQ(old.UserLastName(), "anna-last");
  EXPECT_EQ(old.UserPassword(), "anna-pw");
  EXPECT_EQ(old.UserGroup(), ugSupervisor);
  EXPECT_EQ(old.UserType(), utOrdinary);
  EXPECT_EQ(old.DepartmentId(), 3);
  EXPECT_EQ(old.DepartmentName(), "anna-dept");
  EXPECT_EQ(old.HotelId(), 30);
  EXPECT_EQ(old.HotelNumber(), 4);
  EXPECT_EQ(old.HotelName(), "anna-hotel");
  EXPECT_EQ(old.Expires(), 46000.5);
  EXPECT_EQ(old.ExpiresIn(), 10);
  EXPECT_EQ(old.Terminal(), "anna-pc");
  EXPECT_TRUE(old.NoPicture());
  EXPECT_TRUE(old.Webupdate());
  EXPECT_EQ(old.RunScheduled(), 46001.5);
  EXPECT_TRUE(old.IsMasterLogin());
  EXPECT_EQ(old.PreferredLanguageId(), 105);
  EXPECT_EQ(old.CashDeskId(), 205);
  EXPECT_EQ(old.Area(), afExecCashier);

  EXPECT_EQ(info.UserId(), 7);
  EXPECT_EQ(info.UserLogin(), "bo");
  EXPECT_EQ(info.UserType(), utAutoNight);
  EXPECT_EQ(info.Area(), afExecNightAudit);
  // The flag is id == 5, so it is false for bo.
  EXPECT_FALSE(info.IsMasterLogin());

  // Setting the same value again still copies: the twin then holds it too.
  info.SetUserId(7);
  // The setter copies the current 7 into the twin before storing 7 again, so the twin's former 5
  // is overwritten even though the value did not change.
  EXPECT_EQ(info.Old()->UserId(), 7);
}

// These two setters store without copying, so after two sets each the twin still holds its default
// 0.
TEST(LoginInfoClass, ProjectAndGiftTokenHotelAreNotCopied) {
  TLoginInfoClass info(true);
  info.SetProjectID(3);
  info.SetProjectID(4);
  info.SetLocalGiftTokenHotelId(8);
  info.SetLocalGiftTokenHotelId(9);
  EXPECT_EQ(info.ProjectID(), 4);
  EXPECT_EQ(info.LocalGiftTokenHotelId(), 9);
  EXPECT_EQ(info.Old()->ProjectID(), 0);
  EXPECT_EQ(info.Old()->LocalGiftTokenHotelId(), 0);
}

TEST(LoginInfoClass, ANewTwinReplacesAndFreesTheFormerOne) {
  TLoginInfoClass info(true);
  auto* twin = new TLoginInfoClass(false);
  // The record now uses twin; SetUserId(1) then SetUserId(2) leaves 1 in it.
  info.SetOld(twin);
  info.SetUserId(1);
  info.SetUserId(2);
  EXPECT_EQ(twin->UserId(), 1);
  // With the twin set to null, later setters only store, so twin is not read after this point.
  info.SetOld(nullptr);
  info.SetUserId(3);  // no twin: only stores
  EXPECT_EQ(info.UserId(), 3);
}

TEST(PersonelTypeSet, MembersAreTheBitsOfTheOrdinals) {
  const TPersonelTypeSet set{utOrdinary, utAutoDay, utAutoNight};
  // Bits are 1 shifted by the ordinal: utOrdinary 1, utAutoDay 3 and utAutoNight 4 give 2 + 8 + 16
  // = 0b11010.
  EXPECT_EQ(set.Bits(), 0b11010u);
  EXPECT_TRUE(set.Contains(utAutoDay));
  EXPECT_FALSE(set.Contains(utSystem));
  // utChannelBooking has ordinal 8, hence bit 8 alone.
  EXPECT_EQ(TPersonelTypeSet{utChannelBooking}.Bits(), 1u << 8);
}

}  // namespace
}  // namespace mirvano
