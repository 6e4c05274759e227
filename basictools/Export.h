#pragma once

// Marks a symbol as part of a deliverable's exported interface. Everything
// else is built with hidden visibility.
#define TAVORIN_EXPORT __attribute__((visibility("default")))
