// A fresh working directory for tests of the asset catalogue: the catalogue reads "manifest" from the
// working directory, so each test runs in a new temporary folder, from statics nobody has touched (so
// with no library registered and an empty asset cache), and everything is put back afterwards. Traces are captured on request.
#pragma once

#include "app/ApplicationMain.h"
#include "platform/Assets.h"
#include "support/Reset.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace test {

/// The whole file as a string (empty when it cannot be read).
inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The folder of the running test executable.
inline std::filesystem::path executableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "tessolin-assets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        if (capturing) ::testing::internal::GetCapturedStdout();
        // The catalogue's loader may still read from the folder: the one reset ends it first.
        test::afterNextReset([previous = previous, folder = folder] {
            std::filesystem::current_path(previous);
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
    }

    /// No library registered and nothing cached, in the middle of a test.
    static void resetAssets() { platform::Assets::reset(); }

    /// Writes text as the working directory's manifest.
    void writeManifest(const std::string& text) const {
        std::ofstream out(folder / "manifest", std::ios::binary | std::ios::trunc);
        out << text;
    }

    /// Starts collecting what is traced to standard output.
    void captureTraces() {
        ::testing::internal::CaptureStdout();
        capturing = true;
    }
    /// What was traced since captureTraces.
    std::string traces() {
        capturing = false;
        return ::testing::internal::GetCapturedStdout();
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
    bool capturing = false;
};

} // namespace test
