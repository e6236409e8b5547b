# Image libraries of the image loader (zlib serves libpng's inflate and TIFF's deflate).
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
target_link_libraries(common_ui PUBLIC PNG::PNG JPEG::JPEG TIFF::TIFF ZLIB::ZLIB)
