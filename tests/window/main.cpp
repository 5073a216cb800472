// The window tests share one application object, as the program does.
#include "widgets/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The user's folders are replaced by an empty one of the tests' own, so a
// test can tell whether anything was stored there.
class EmptyHome {
  public:
    EmptyHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvilo-home-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) return;
        Path_ = pattern;
        setenv("HOME", Path_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Path_ + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Path_ + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (Path_ + "/.cache").c_str(), 1);
    }
    ~EmptyHome() {
        std::error_code ignored;
        if (!Path_.empty()) std::filesystem::remove_all(Path_, ignored);
    }

  private:
    std::string Path_;
};

} // namespace

int main(int argc, char** argv) {
    // Listing the tests also starts Qt; without a display it must not fail.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const EmptyHome home;
    testing::InitGoogleTest(&argc, argv);
    widgets::TApplication application;
    application.Initialize();
    return RUN_ALL_TESTS();
}
