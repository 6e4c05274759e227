#ifndef TAVORIN_DSP_H
#define TAVORIN_DSP_H

/* The plain DSP function library: exported for hosts of their own, callable
 * from C and C++. */

#include "dsplib/c/dsp_biquad.h"
#include "dsplib/c/dsp_buffer.h"
#include "dsplib/c/dsp_comb.h"
#include "dsplib/c/dsp_rotary.h"
#include "dsplib/c/dsp_wave.h"

#endif
