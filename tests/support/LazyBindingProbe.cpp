// A library for the dynamic-library cases: its one export can call a
// function that nothing defines, so it loads only with lazy binding, and
// nothing else in a test program links it, so a close really unloads it.
// Built as a shared library on its own, never part of a deliverable.

extern "C" int TavorinProbeUndefinedFunction();

extern "C" __attribute__((visibility("default"))) int TavorinProbeAnswer(int callUndefined)
{
    return callUndefined != 0 ? TavorinProbeUndefinedFunction() : 42;
}
