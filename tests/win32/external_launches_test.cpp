// Work handed to other programs: the updater, help, home page, mail and the sibling product.
#include <windows.h>

#include <cstdint>

#include "web/search_results.h"
#include "web_fixture.h"

using namespace testing_support;

namespace {

// Registry key under the current user that the sibling-product launch reads. SetUp and TearDown
// both delete it and ignore the result, so a run that finds no key works too, and no test sees a
// key left by another.
constexpr char kScrivoKey[] = "Software\\dorovudezudare\\Scrivo";

class ExternalLaunchesTest : public FormTest {
 protected:
  void SetUp() override {
    // Deleted before CreateForm, so the form never starts with a key from an earlier run.
    RegDeleteKeyA(HKEY_CURRENT_USER, kScrivoKey);
    CreateForm();
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, kScrivoKey);
    FormTest::TearDown();
  }
};

// The test folder holds no upgrade.exe here, so the click can only report it: one message and
// nothing run.
TEST_F(ExternalLaunchesTest, MissingUpdaterIsReported) {
  form->Image1Click();
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].text, "没有发现upgrade.exe，请检查程序安装目录是否完整。");
  EXPECT_EQ(services.messages[0].caption, "提示");
  EXPECT_TRUE(services.programsRun.empty());
}

TEST_F(ExternalLaunchesTest, UpdaterGetsTheWindowHandleAndThePlayerMinimises) {
  folder.Write("upgrade.exe", "MZ");
  ShowForm();
  // ShowForm asks its first-run question through the message service. Clearing it here makes the
  // final empty check cover only the launch.
  services.messages.clear();  // the first-run question
  form->LaunchUpgrade();
  ASSERT_EQ(services.programsRun.size(), 1u);
  EXPECT_EQ(services.programsRun[0],
            folder.File("upgrade.exe") + " " + std::to_string(reinterpret_cast<std::uintptr_t>(form->Handle())));
  // The window is minimised through window messages, so the test pumps for up to five seconds
  // until IsIconic reports it.
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(form->Handle()) != 0; }, 5000));
  EXPECT_TRUE(services.messages.empty());
}

TEST_F(ExternalLaunchesTest, ShellOpensTheMakersPagesAndTheMail) {
  form->SpeedButton1Click();
  form->HomePage1Click();
  form->N13Click();
  // The entries are recorded in click order: the button's page, then the home page item, then the
  // mail item.
  ASSERT_EQ(services.shellOpened.size(), 3u);
  EXPECT_EQ(services.shellOpened[0], std::string(web::kHomePageAddress) + "rivoruz5.uzu");
  EXPECT_EQ(services.shellOpened[1], web::kHomePageAddress);
  EXPECT_EQ(services.shellOpened[1], form->HomePage1->caption);
  EXPECT_EQ(services.shellOpened[2],
            "mailto:?subject=推荐Verarudaziz播放器&body=VeraruDaziz播放器是一个简单好用的播放器，可在下面的网址下载： " +
                std::string(web::kHomePageAddress));
}

TEST_F(ExternalLaunchesTest, SiblingProductWithoutItsKeyLeavesAnEmptyKeyAndTellsWhereToGetIt) {
  form->flash4Click();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kScrivoKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Starts at 99, so a query that leaves it unwritten cannot pass as zero values.
  DWORD values = 99;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  EXPECT_EQ(values, 0u);
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].text, "Scrivo可以在这里下载:\r\n" + std::string(web::kScrivoDownloadAddress));
  EXPECT_EQ(services.messages[0].caption, "提示");
  EXPECT_TRUE(services.shellOpened.empty());
}

TEST_F(ExternalLaunchesTest, InstalledSiblingProductIsOpened) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kScrivoKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char path[] = "C:\\Program Files\\Scrivo\\scrivo.exe";
  // sizeof path counts the terminating NUL, which REG_SZ data includes.
  RegSetValueExA(key, "filename", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
  RegCloseKey(key);
  form->flash4Click();
  EXPECT_EQ(services.shellOpened, std::vector<std::string>{path});
  EXPECT_TRUE(services.messages.empty());
}

}  // namespace
