#ifndef TAVORIN_DSP_BUFFER_H
#define TAVORIN_DSP_BUFFER_H

/* Buffer helpers of the plain DSP function library. Stereo buffers are
 * interleaved (left, right) frames; counts are frames. */

#include "basictools/Export.h"

#ifdef __cplusplus
extern "C"
{
#endif

    /* mono[i] = left[i] + right[i]: a sum, not halved. */
    TAVORIN_EXPORT void dsp_bufdeinterleave(int count, const float* stereo, float* mono);
    /* Scales both channels of each frame by g, then g += step; g starts at
     * *gain and is stored back at the end. */
    TAVORIN_EXPORT void dsp_rampmul2(int count, float* gain, float* stereo, float step);
    TAVORIN_EXPORT void dsp_bufmix(int count, const float* a, const float* b, float* out, float gainA,
                                   float gainB);
    /* Adds mono to both channels of stereo; the count comes last. */
    TAVORIN_EXPORT void dsp_bufaddAndInterleave(const float* mono, float* stereo, int count);
    TAVORIN_EXPORT void dsp_bufaddbuf(int count, const float* src, float* dst);
    TAVORIN_EXPORT void dsp_bufscale(int count, float* buf, float gain);
    TAVORIN_EXPORT float dsp_map_normalToLinear(float x, float min, float max);

#ifdef __cplusplus
}
#endif

#endif
