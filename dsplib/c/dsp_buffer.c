/*
 * Provides stateless loops that mix, scale and convert float buffers; a zero or negative count
 * leaves the buffers untouched.
 */
#include "dsplib/c/dsp_buffer.h"

void dsp_bufdeinterleave(int count, const float* stereo, float* mono)
{
    for (int i = 0; i < count; ++i)
        mono[i] = stereo[2 * i] + stereo[2 * i + 1];
}

void dsp_rampmul2(int count, float* gain, float* stereo, float step)
{
    /* Starting at 0 with step 0.25, four frames are scaled by 0, 0.25, 0.5 and 0.75, and 1.0 is
       handed back for the next call. */
    float g = *gain;
    for (int i = 0; i < count; ++i)
    {
        stereo[2 * i] *= g;
        stereo[2 * i + 1] *= g;
        g += step;
    }
    *gain = g;
}

void dsp_bufmix(int count, const float* a, const float* b, float* out, float gainA, float gainB)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] * gainA + b[i] * gainB;
}

void dsp_bufaddAndInterleave(const float* mono, float* stereo, int count)
{
    for (int i = 0; i < count; ++i)
    {
        stereo[2 * i] += mono[i];
        stereo[2 * i + 1] += mono[i];
    }
}

void dsp_bufaddbuf(int count, const float* src, float* dst)
{
    for (int i = 0; i < count; ++i)
        dst[i] += src[i];
}

void dsp_bufscale(int count, float* buf, float gain)
{
    for (int i = 0; i < count; ++i)
        buf[i] *= gain;
}

float dsp_map_normalToLinear(float x, float min, float max)
{
    /* Values outside 0..1 extrapolate, as nothing is clamped: 0.25 over 20..100 gives 40, and 1.5
       gives 140. */
    return x * (max - min) + min;
}
