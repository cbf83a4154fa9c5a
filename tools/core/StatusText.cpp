/*
 * Turns the simplification entry point's status code into the phrase the tools print. Unlisted
 * codes read as failure.
 */
#include "StatusText.h"

std::string StatusText(int status)
{
    switch (status) {
    case 1:
        return "simplified";
    case 2:
        return "simplified, but the input had defects (non-manifold or duplicate edges, or "
               "duplicate triangles); their vertices were kept fixed";
    default:
        return "failed";
    }
}
