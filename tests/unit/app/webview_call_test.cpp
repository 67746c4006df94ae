/*
 * Tests ShowInWebView against stub libraries copied into a temporary app folder. The arguments the
 * call passed are read back from webview_call.txt, and the result can be set through
 * webview_result.txt, so each test checks what is passed, when the window counts as shown, and
 * that the library is unloaded afterwards.
 */
#include "app/webview_call.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

const char* kTitle = "Tavora Salon: Barber & Spa \xE2\x80\x94 Test";

class WebViewCallTest : public ::testing::Test {
 protected:
  // ShowInWebView is given only the folder, so the library must sit there under this file name.
  std::string Library() const { return folder_.Path() + "libtavora_webview.so"; }
  void InstallLibrary(const char* built) { std::filesystem::copy_file(built, Library()); }
  bool Show() {
    return ShowInWebView(folder_.Path(), kTitle, "http://127.0.0.1:19024/", 1380, 860);
  }
  std::string RecordedCall() const {
    std::ifstream in(folder_.Path() + "webview_call.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TTempAppFolder folder_;
};

TEST_F(WebViewCallTest, ShownWindowPassesAllSixArgumentsAndUnloads) {
  InstallLibrary(TAVORA_WEBVIEW_STUB);
  folder_.WriteFile("ui/app-icon.ico", "icon");
  EXPECT_TRUE(Show());
  EXPECT_EQ(RecordedCall(), std::string(kTitle) + "\nhttp://127.0.0.1:19024/\n1380\n860\n" +
                                folder_.Path() + "\n" + folder_.Path() + "ui/app-icon.ico\n");
  // With RTLD_NOLOAD, dlopen returns null unless the library is still loaded, so null shows
  // ShowInWebView released it.
  EXPECT_EQ(dlopen(Library().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(WebViewCallTest, NoIconIsPassedAsEmptyText) {
  InstallLibrary(TAVORA_WEBVIEW_STUB);
  EXPECT_TRUE(Show());
  // Without ui/app-icon.ico the last field, the icon path, is empty, so the record ends with the
  // folder line followed by an empty line.
  EXPECT_TRUE(RecordedCall().ends_with(folder_.Path() + "\n\n"));
}

// Each pass writes a different result for the stub to return; 0, 2 and -1 are all treated as not
// shown, and the library is unloaded each time.
TEST_F(WebViewCallTest, AnyResultButOneMeansNotShown) {
  InstallLibrary(TAVORA_WEBVIEW_STUB);
  for (const char* result : {"0", "2", "-1"}) {
    SCOPED_TRACE(result);
    folder_.WriteFile("webview_result.txt", result);
    EXPECT_FALSE(Show());
    EXPECT_EQ(dlopen(Library().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

// The three calls cover a library that is absent, a file that cannot be loaded, and a library
// built without the entry point.
TEST_F(WebViewCallTest, MissingBrokenOrEntrylessLibraryMeansNotShown) {
  EXPECT_FALSE(Show());  // absent
  folder_.WriteFile("libtavora_webview.so", "not a library");
  EXPECT_FALSE(Show());
  std::filesystem::remove(Library());
  InstallLibrary(TAVORA_WEBVIEW_NO_ENTRY);
  EXPECT_FALSE(Show());
}

}  // namespace
}  // namespace tavora
