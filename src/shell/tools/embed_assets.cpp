// Build step: compresses every file of the built page with Brotli and writes a
// C++ source holding them as the sorted asset table the shell serves.
//   embed_assets <page folder> <output .cpp>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& plain) {
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               plain.size(), reinterpret_cast<const uint8_t*>(plain.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string c_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_assets <page folder> <output .cpp>\n";
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path output = argv[2];
    try {
        std::map<std::string, fs::path> files;  // sorted by path, byte order
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            if (!item.is_regular_file()) continue;
            auto relative = fs::relative(item.path(), root).generic_string();
            if (relative.starts_with('.') || relative.find("/.") != std::string::npos) continue;
            files.emplace("/" + relative, item.path());
        }
        if (!files.contains("/index.html"))
            throw std::runtime_error("no index.html in " + root.string());

        std::ostringstream src;
        src << "// Generated from the built page by embed_assets; do not edit.\n"
               "#include \"page_assets.hpp\"\n\nnamespace vintrel {\nnamespace {\n\n";
        std::map<std::string, std::size_t> blob_of_plain;  // identical files share their bytes
        std::vector<std::pair<std::string, std::size_t>> entries;
        std::vector<std::size_t> blob_sizes;
        std::size_t plain_total = 0;
        std::size_t stored_total = 0;
        for (const auto& [path, file] : files) {
            auto plain = read_file(file);
            plain_total += plain.size();
            auto [it, fresh] = blob_of_plain.try_emplace(plain, blob_sizes.size());
            if (fresh) {
                auto stored = compress(plain);
                stored_total += stored.size();
                src << "constexpr unsigned char blob" << blob_sizes.size() << "[] = {";
                for (std::size_t i = 0; i < stored.size(); ++i) {
                    if (i % 24 == 0) src << "\n   ";
                    src << ' ' << static_cast<unsigned>(static_cast<unsigned char>(stored[i]))
                        << ',';
                }
                src << "\n};\n";
                blob_sizes.push_back(stored.size());
            }
            entries.emplace_back(path, it->second);
        }
        src << "\nconstexpr AssetEntry entries[] = {\n";
        for (const auto& [path, blob] : entries)
            src << "    {" << c_string(path) << ", {blob" << blob << ", " << blob_sizes[blob]
                << "}},\n";
        src << "};\n\n}  // namespace\n\nAssetDescriptor page_asset_descriptor() { return "
               "{entries}; }\n\n"
               "}  // namespace vintrel\n";

        auto text = src.str();
        if (!fs::exists(output) || read_file(output) != text) {
            std::ofstream out(output, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) throw std::runtime_error("cannot write " + output.string());
        }
        std::cout << "embedded " << entries.size() << " page files: " << plain_total << " bytes in "
                  << stored_total << " stored\n";
    } catch (const std::exception& error) {
        std::cerr << "embed_assets: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
