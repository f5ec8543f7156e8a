#pragma once

namespace spark
{

/** The embedded file `name` (as it was embedded: "scene@1x.jpg", "DMSans-Bold.ttf", ...): its
    bytes and `size`, or null and 0 for any other name. */
const char* resource (const char* name, int& size);

} // namespace spark
