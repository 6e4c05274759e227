// A bundle for the dynamic-library cases, built into the platform's bundle
// layout. Its entry answers what the case stored in
// TavorinBundleEntryAnswer and counts its calls; never part of a deliverable.

extern "C"
{
    __attribute__((visibility("default"))) int TavorinBundleEntryAnswer = 1;
    __attribute__((visibility("default"))) int TavorinBundleEntryCalls = 0;
}

extern "C" __attribute__((visibility("default"))) bool bundleEntry(void* bundle)
{
    ++TavorinBundleEntryCalls;
    return bundle != nullptr && TavorinBundleEntryAnswer != 0;
}

extern "C" __attribute__((visibility("default"))) int TavorinBundleProbeAnswer()
{
    return 7;
}
