// What the native build takes from Debian's libstb: the PNG reader and writer. The game compiles
// the font packer and rasteriser itself.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
