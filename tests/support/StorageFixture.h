// A fresh per-user storage folder for tests of stored files: XDG_DATA_HOME points at a new temporary
// folder for the life of the fixture, the package is set so that stores land in a known place, and
// the folder is removed afterwards; HOME is restored too.
#pragma once

#include "platform/Lib.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>

namespace test {

class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessolin-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) oldXdg = old;
        if (const char* home = std::getenv("HOME")) oldHome = home;
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        usePackage();
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", oldXdg);
        restore("HOME", oldHome);
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
    }

    /// Names the package as the game does, so that stores land under appFolder(); again after a reset
    /// within a test, which forgets it.
    static void usePackage() { platform::Lib::setPackage("Quenbrook", "Main", "com.quenbrook.tessolin", "1.0.0"); }

    /// The application's folder under the temporary root.
    std::filesystem::path appFolder() const { return root / "Quenbrook" / "Main"; }

    static void writeFile(const std::filesystem::path& path, const std::string& content) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path root;
    std::optional<std::string> oldXdg;
    std::optional<std::string> oldHome;

private:
    static void restore(const char* variable, const std::optional<std::string>& value) {
        if (value)
            ::setenv(variable, value->c_str(), 1);
        else
            ::unsetenv(variable);
    }
};

} // namespace test
