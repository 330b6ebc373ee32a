// Looking for a file in a current folder deeper than one path may name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <string>

#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/deep_folders.h"
#include "support/ship_fixture.h"

namespace {

TEST(DeepFolder, FindFileInATooDeepCurrentFolderGivesTheNameAlone) {
  testsupport::TempDir dir;
  const std::string top = dir.file("chain");
  ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
  struct Removal {
    std::string path;
    ~Removal() { testsupport::removeTree(path); }
  } removal{top};
  const std::string deepest =
      testsupport::makeFolderChain(top, 45, std::string(100, 'n') + "-", "Ship.Ovl", {1, 2});
  ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));
  testsupport::CwdGuard cwd;
  for (int i = 0; i < 45; ++i)
    ASSERT_TRUE(
        platform::setCurrentDirectory(i == 0 ? top + "/" + std::string(100, 'n') + "-0"
                                             : std::string(100, 'n') + "-" + std::to_string(i)));
  ASSERT_EQ(platform::currentDirectory(), deepest);

  std::string error;
  EXPECT_EQ(platform::findFile(deepest, "Ship.Ovl", &error), "Ship.Ovl");
  EXPECT_EQ(platform::findFile(deepest, "SHIP.OVL", &error), "Ship.Ovl");  // by a listing
  EXPECT_EQ(error, "");
  EXPECT_EQ(platform::findFile(deepest, "OTHER.OVL", &error), "");
  EXPECT_EQ(error, "");
  // Another folder of that depth is no current folder: its path is all there is.
  EXPECT_EQ(platform::findFile(deepest + "/x", "Ship.Ovl", &error), "");
  EXPECT_NE(error, "");
}

}  // namespace
