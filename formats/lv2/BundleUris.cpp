#include "formats/lv2/BundleUris.h"

#include "product/Product.h"

namespace wrtx::lv2
{

namespace
{
    // The stereo plug-in's URI with a name after a colon: how the bundle has always named its parts.
    std::string partOf (const char* name) { return std::string (WRTXProduct::lv2Uri) + ":" + name; }
} // namespace

const std::string& BundleUris::plugin (int channels)
{
    static const std::string stereo (WRTXProduct::lv2Uri), mono (WRTXProduct::lv2MonoUri);
    return channels == 1 ? mono : stereo;
}

const std::string& BundleUris::ui()
{
    static const std::string uri = partOf ("UI");
    return uri;
}

const std::string& BundleUris::stateKey()
{
    static const std::string uri = partOf ("StateString");
    return uri;
}

const std::string& BundleUris::programKey()
{
    static const std::string uri = partOf ("Program");
    return uri;
}

std::string BundleUris::preset (int program)
{
    return partOf ("preset") + std::to_string (program + 1);
}

} // namespace wrtx::lv2
