#pragma once

namespace wrtx::testing
{

/** A failed assertion of the framework's own code that a test program expects and cannot prevent:
    it is then counted and shown with its reason instead of failing the test. Nothing of ours is
    ever listed. Call before the tests run (from a static initialiser of the test program). */
bool tolerateAssertion (const char* location, const char* reason);

} // namespace wrtx::testing
