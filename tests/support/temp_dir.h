// A fresh directory under the system temporary directory, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "text/os.h"

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("wenyuan-test-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    // A path in this directory; name is UTF-8 (on any system).
    std::filesystem::path at(const std::string& name) const {
        return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
    }
    // The program's (GBK) form of a path in this directory; name is UTF-8.
    std::string gbk(const std::string& name = "") const {
        return wy::os::FromNativePath(name.empty() ? path_ : at(name));
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(at(name)); }

private:
    std::filesystem::path path_;
};

inline bool RunningAsRoot() { return wy::os::RunningAsAdministrator(); }
