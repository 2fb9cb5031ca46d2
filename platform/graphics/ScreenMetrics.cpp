/*
 * Holds the one shared metrics object, made on first use.
 */
#include "platform/graphics/ScreenMetrics.h"

TScreenMetrics& ScreenMetrics() {
    static TScreenMetrics metrics;
    return metrics;
}
