#include "engine/render/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <cstring>
#include <iterator>

using namespace eng;

namespace {

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image library's own decode of the same bytes, converted to RGBA rows without padding.
bool libraryDecode(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba) {
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!surface)
        return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!converted)
        return false;
    width = converted->w;
    height = converted->h;
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + size_t(y) * size_t(width) * 4,
                    static_cast<const uint8_t*>(converted->pixels) + size_t(y) * size_t(converted->pitch),
                    size_t(width) * 4);
    SDL_FreeSurface(converted);
    return true;
}

} // namespace

// Plain 8-bit RGB and RGBA PNGs are decoded by libpng straight into the image's buffer; every packaged
// picture must come out as the image library decodes it, byte for byte.
TEST(Image, PackagedPicturesDecodeAsTheImageLibraryDoes) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TESSALY_RES_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".png" && extension != ".jpg"))
            continue;
        std::vector<uint8_t> bytes = fileBytes(entry.path());
        Image image;
        ASSERT_TRUE(image.decode(bytes.data(), bytes.size())) << entry.path();
        int width = 0, height = 0;
        std::vector<uint8_t> expected;
        ASSERT_TRUE(libraryDecode(bytes, width, height, expected)) << entry.path();
        EXPECT_EQ(image.width(), width) << entry.path();
        EXPECT_EQ(image.height(), height) << entry.path();
        EXPECT_TRUE(image.pixels() == expected) << entry.path() << ": other pixels";
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST(Image, PngsWithAndWithoutAlphaDecodeWithTheirAlpha) {
    // The same picture written as RGBA and as RGB: both decode to the pixels written (alpha 255 for RGB),
    // and only the RGBA one says it has alpha. A truncated file fails.
    std::vector<uint8_t> rgba, rgb;
    for (int i = 0; i < 5 * 3; ++i) {
        const uint8_t colour[3] = {uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3)};
        rgba.insert(rgba.end(), colour, colour + 3);
        rgba.push_back(uint8_t(i % 2 ? 255 : 128));
        rgb.insert(rgb.end(), colour, colour + 3);
    }
    for (bool alpha : {true, false}) {
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = 5;
        png.height = 3;
        png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        png_alloc_size_t size = 0;
        const std::vector<uint8_t>& source = alpha ? rgba : rgb;
        ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, source.data(), 0, nullptr));
        std::vector<uint8_t> bytes(size);
        ASSERT_TRUE(png_image_write_to_memory(&png, bytes.data(), &size, 0, source.data(), 0, nullptr));
        bytes.resize(size);

        std::vector<uint8_t> expected = rgba;
        if (!alpha)
            for (size_t i = 3; i < expected.size(); i += 4)
                expected[i] = 255;
        Image image;
        ASSERT_TRUE(image.decode(bytes.data(), bytes.size()));
        EXPECT_EQ(image.width(), 5);
        EXPECT_EQ(image.height(), 3);
        EXPECT_EQ(image.hasAlpha(), alpha);
        EXPECT_TRUE(image.pixels() == expected);
        Image truncated;
        EXPECT_FALSE(truncated.decode(bytes.data(), bytes.size() / 2));
        EXPECT_TRUE(truncated.empty());
    }
}
