/*
 * Simulates a speaker cabinet with two rotating parts, a horn and a drum, on interleaved stereo.
 * Each block is summed to mono, equalised, optionally run through two combs, sent through both
 * rotors and mixed back under a ramped balance, with a decaying noise burst added on speed
 * changes. dsp_rotary_set stores parameters and refreshes targets, while control_update glides
 * speeds and levels towards them during processing. dsp_rotary_make leaves the ramp steps and
 * noise coefficients at zero, so dsp_rotary_setSampleRate must run before the first
 * dsp_rotary_process.
 */
#include "dsplib/c/dsp_rotary.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* Column order is fixed by dsp_rotary_load_model: horn crossover frequency and Q, drum crossover
   frequency and Q, then frequency, Q and gain of eqA and of eqB, and last frequency and Q of the
   tone low-pass. The custom array uses the same order. */
const float dsp_rotary_type_co_freqs[DSP_ROTARY_MODEL_COUNT][DSP_ROTARY_MODEL_VALUES] = {
    {700.0f, 0.47f, 2000.0f, 0.2f, 2000.0f, 1.0f, -10.0f, 150.0f, 2.0f, -2.0f, 2600.0f, 1.8f},
    {1500.0f, 1.1f, 325.0f, 2.5f, 1710.0f, 3.1f, 5.0f, 500.0f, 2.0f, -3.0f, 2600.0f, 1.8f},
    {200.0f, 1.5f, 2000.0f, 1.7f, 850.0f, 0.5f, -16.0f, 1400.0f, 0.5f, 9.0f, 6000.0f, 3.5f},
};

/* Output gain per model; the last entry is the custom model's. */
static const float kModelGain[DSP_ROTARY_MODEL_COUNT + 1] = {3.7f, 2.0f, 1.5f, 1.0f};

static const float kTableSize = (float)DSP_ROTOR_TABLE_SIZE;
static const float kDelaySize = (float)DSP_ROTOR_DELAY_SIZE;
/* Must stay below the 0.06 tested in control_update, or a rotor slowing down would never reach the
   point where its level fades. */
static const float kStandstillSpeed = 0.05f; /* Hz: the target of a stopped rotor */
static const float kRampFrames = 32.0f;      /* frames of the balance gain ramp */

/* ---- helpers ---------------------------------------------------------- */

static int min_int(int a, int b)
{
    return a < b ? a : b;
}

/* Truncation of a parameter value to an integer, defined for every float:
 * not-a-number gives 0 and huge values saturate instead of overflowing. */
static int32_t to_int(float x)
{
    if (!(x == x))
        return 0;
    /* This is the largest float below 2^31, so what passes both limits can be cast without
       overflow. */
    if (x >= 2147483520.0f)
        return INT32_MAX;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    /* Rounds towards zero: 2.9 gives 2 and -0.7 gives 0. */
    return (int32_t)x;
}

static float clamp01(float x)
{
    /* The negated test sends not-a-number to 0 together with the negatives. */
    if (!(x >= 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

/* Brings a position into [0, size). Values already inside pass unchanged;
 * hostile speeds, rates or spreads (far outside, infinite, not a number)
 * would otherwise index outside the table or the delay line. */
static float wrap_into(float p, float size)
{
    if (p >= 0.0f && p < size)
        return p;
    /* fmodf keeps the sign of p, so a negative remainder is moved up by one length: -100 in a size
       of 44100 becomes 44000. */
    p = fmodf(p, size);
    if (p < 0.0f)
        p += size;
    /* Catches not-a-number, and a tiny negative remainder whose sum with size rounds to size
       itself. */
    if (!(p >= 0.0f && p < size))
        p = 0.0f;
    return p;
}

/* The per-frame phase reduction: one subtraction, as the rotation normally
 * needs, with the full wrap only for phases that one step cannot bring in. */
static float reduce_phase(float p)
{
    /* A phase of 44150 becomes 50 in a table of 44100 entries. */
    if (p >= kTableSize)
        p -= kTableSize;
    return wrap_into(p, kTableSize);
}

/* Linearly interpolated read of the delay line at position p. */
static float read_tap(const float* line, float p)
{
    if (p < 0.0f)
        p += kDelaySize;
    p = wrap_into(p, kDelaySize);
    /* The wrap keeps i inside the line. Position 10.25 reads 0.75 of entry 10 and 0.25 of entry
       11. */
    const int i = (int)p;
    const float f = p - (float)i;
    /* i + 1 may be the guard copy of position 0. */
    return (1.0f - f) * line[i] + f * line[i + 1];
}

static float move_towards(float value, float target, float step)
{
    /* Limiting the difference to one step means the target is reached exactly and not overshot;
       step must not be negative. */
    float d = target - value;
    if (d > step)
        d = step;
    else if (d < -step)
        d = -step;
    return value + d;
}

/* ---- rotor ------------------------------------------------------------ */

dsp_rotarySpeaker* dsp_rotarySpeaker_make(void)
{
    dsp_rotarySpeaker* rotor = (dsp_rotarySpeaker*)calloc(1, sizeof(dsp_rotarySpeaker));
    if (!rotor)
        return NULL;
    rotor->sampleRate = 44100.0f;
    rotor->speed = 0.05f;
    rotor->level = 0.5f;
    rotor->depth = 8.0f;
    /* The extra entry is the guard that read_tap uses when it interpolates past the last position. */
    rotor->delayLine = (float*)calloc(DSP_ROTOR_DELAY_SIZE + 1, sizeof(float));
    /* Entry k = 1 - 2 cos(k * 2pi / 44100): -1 at 0, 3 half-way. */
    rotor->waveTable = dsp_wavetable_make(DSP_ROTOR_TABLE_SIZE, DSP_WAVE_SINE, -1.0f, 2.0f);
    rotor->crossover = dsp_fbiquad_make(DSP_FBIQUAD_LOWPASS);
    rotor->filtered = (float*)calloc(DSP_ROTARY_MAX_FRAMES, sizeof(float));
    rotor->output = (float*)calloc(2 * DSP_ROTARY_MAX_FRAMES, sizeof(float));
    /* One shared test after all the allocations gives a single path that releases whatever was
       obtained. */
    if (!rotor->delayLine || !rotor->waveTable || !rotor->crossover || !rotor->filtered || !rotor->output)
    {
        dsp_rotarySpeaker_free(rotor);
        return NULL;
    }
    dsp_fbiquad_setParams(rotor->crossover, 400.0f, 0.71f, 0.0f);
    return rotor;
}

void dsp_rotarySpeaker_free(dsp_rotarySpeaker* rotor)
{
    if (!rotor)
        return;
    dsp_wavetable_free(rotor->waveTable);
    free(rotor->delayLine);
    free(rotor->filtered);
    free(rotor->output);
    /* The crossover is one plain calloc block, so free is enough; the record itself goes last
       because the other pointers live in it. */
    free(rotor->crossover);
    free(rotor);
}

void dsp_rotarySpeaker_setSampleRate(dsp_rotarySpeaker* rotor, float rate)
{
    rotor->sampleRate = rate;
    if (rate >= 1.0f)
        dsp_fbiquad_setSampleRate(rotor->crossover, rate);
    /* Lets the spread cross 0..1 in 0.1 seconds when blocks are 32 frames long: at 44100 Hz the
       step is about 0.00726, or some 138 blocks. */
    rotor->spreadStep = 32.0f / (0.1f * rate);
}

void dsp_rotarySpeaker_setFilterType(int lowPass, dsp_rotarySpeaker* rotor)
{
    rotor->crossover->type = lowPass ? DSP_FBIQUAD_LOWPASS : DSP_FBIQUAD_HIGHPASS;
    /* Below 1 Hz the crossover keeps its own rate, as every biquad does;
     * coefficients for a rate of 0 would be not-a-number for good. */
    const float rate = rotor->sampleRate >= 1.0f ? rotor->sampleRate : rotor->crossover->sampleRate;
    dsp_fbiquad_calculate(rotor->crossover, rate);
}

/* One call of at most DSP_ROTARY_MAX_FRAMES frames: the filtered buffer
 * holds exactly that many. */
static void rotor_process_block(int count, const float* in, float* out, dsp_rotarySpeaker* r)
{
    /* The spread moves once per call, whatever the count, so the glide time depends on the block
       length. */
    r->spread = clamp01(move_towards(r->spread, r->spreadTarget, r->spreadStep));
    dsp_fbiquad_process_mono(count, in, r->filtered, r->crossover);

    const float* table = r->waveTable->table;
    float* line = r->delayLine;
    /* k is how many table entries one frame advances at 1 Hz. At 88200 Hz it is 0.5, so 8 Hz moves
       4 entries per frame, which makes 8 turns per second. */
    const float k = 44100.0f / r->sampleRate;
    /* Depth counts frames at 44100 Hz and is rescaled to keep the sweep equally long in time: 11
       becomes 22 frames at 88200 Hz. */
    const float u = r->depth / k;
    const float step = k * r->speed;
    /* Spread 0 gives w = 0.5 and identical channels; spread 1 gives w = 1, so F goes only to the
       left and G only to the right. */
    const float w = 0.5f * r->spread + 0.5f;
    const float level = r->level;
    const float am = r->amDepth;

    float phase0 = r->phase;
    /* A quarter turn is 11025 entries. The second pair of taps sits up to half a turn, 22050
       entries, behind the first pair's phases, according to the spread. */
    float phase1 = phase0 + 11025.0f;
    float phase2 = phase0 + r->spread * 22050.0f;
    float phase3 = phase2 + 11025.0f;
    int32_t write = r->writeIndex;
    if (write < 0 || write >= DSP_ROTOR_DELAY_SIZE)
        write = 0;

    for (int n = 0; n < count; ++n)
    {
        const float x = r->filtered[n];
        phase0 = reduce_phase(phase0);
        phase1 = reduce_phase(phase1);
        phase2 = reduce_phase(phase2);
        phase3 = reduce_phase(phase3);
        /* The reduced phases lie in [0, table size), so truncating them gives valid indexes. */
        const float c0 = table[(int)phase0];
        const float c1 = table[(int)phase1];
        const float c2 = table[(int)phase2];
        const float c3 = table[(int)phase3];

        const float W = (float)write;
        /* Table values run from -1 to 3, so with a depth of 0 or more the shortest delays of the
           four taps are 2, 4, 1 and 3 frames, all behind the write position. With u = 11 the first
           tap sweeps from 2 to 46 frames. */
        const float s0 = read_tap(line, W - u * c0 - (u + 2.0f));
        const float s1 = read_tap(line, W - (u + 4.0f) * c1 - (u + 8.0f));
        const float s2 = read_tap(line, W - (u + 1.0f) * c2 - (u + 2.0f));
        const float s3 = read_tap(line, W - (u + 3.0f) * c3 - (u + 6.0f));

        /* Loudness falls as the delay grows: with am = 0.1 the factor goes from 1 at the shortest
           delay to 0.6 at the longest. */
        const float F = (1.0f - (c0 + 1.0f) * am) * (s0 + 0.7f * s1);
        const float G = (1.0f - (c2 + 1.0f) * am) * (s2 + 0.7f * s3);

        /* Stored after the taps are read, with a twentieth of their sum fed back into the line. */
        line[write] = 0.05f * (F + G) + x;
        /* Position 0 and its guard copy must stay equal, or interpolation across the end of the
           line would mix in a stale sample. */
        if (write == 0)
            line[DSP_ROTOR_DELAY_SIZE] = line[0];

        /* Level blends the rotating signal with the crossover output. A rotor at level 0 is
           therefore not silent: it passes its filtered input straight to both channels. */
        out[2 * n] = w * level * F + (1.0f - w) * level * G + (1.0f - level) * x;
        out[2 * n + 1] = (1.0f - w) * level * F + w * level * G + (1.0f - level) * x;

        phase0 += step;
        /* The second tap of each pair runs slightly fast, gaining 3.2 entries over 32 frames here.
           The gain lasts only for this call, since both phases are rebuilt from the stored one at
           the next. */
        phase1 += step + 0.1f;
        phase2 += step;
        phase3 += step + 0.05f;
        if (++write >= DSP_ROTOR_DELAY_SIZE)
            write = 0;
    }

    r->writeIndex = write;
    /* Normally below two table lengths; a runaway phase is wrapped so it
     * cannot lose all precision over time. */
    r->phase = (phase0 >= 0.0f && phase0 < 2.0f * kTableSize) ? phase0 : wrap_into(phase0, kTableSize);
}

void dsp_rotarySpeaker_process(int count, const float* in, float* out, dsp_rotarySpeaker* rotor)
{
    /* Longer calls run in pieces that fit the filtered buffer; a negative
     * count processes nothing. */
    if (count < 0)
        count = 0;
    int done = 0;
    /* The body runs once even for a count of 0, so the spread still advances. Offsets are added
       only after the first piece, which leaves the caller's pointers untouched in that case. */
    do
    {
        const int n = min_int(count - done, DSP_ROTARY_MAX_FRAMES);
        rotor_process_block(n, done ? in + done : in, done ? out + 2 * done : out, rotor);
        done += n;
    } while (done < count);
}

/* ---- rotary ----------------------------------------------------------- */

static void set_level_targets(dsp_rotary* r, float target)
{
    r->horn->levelTarget = target;
    r->drum->levelTarget = target;
}

dsp_rotary* dsp_rotary_make(void)
{
    dsp_rotary* r = (dsp_rotary*)calloc(1, sizeof(dsp_rotary));
    if (!r)
        return NULL;
    r->horn = dsp_rotarySpeaker_make();
    r->drum = dsp_rotarySpeaker_make();
    r->eqB = dsp_fbiquad_make(DSP_FBIQUAD_PEAKING);
    r->eqA = dsp_fbiquad_make(DSP_FBIQUAD_PEAKING);
    r->toneLowPass = dsp_fbiquad_make(DSP_FBIQUAD_LOWPASS);
    r->comb1 = dsp_comb_make();
    r->comb2 = dsp_comb_make();
    /* Parts that could not be made are null, which dsp_rotarySpeaker_free and free both accept, so
       a half-built record can be released here. */
    if (!r->horn || !r->drum || !r->eqB || !r->eqA || !r->toneLowPass || !r->comb1 || !r->comb2)
    {
        dsp_rotary_free(r);
        return NULL;
    }

    /* The horn takes the high-pass side and the drum the low-pass side. dsp_rotary_load_model
       later changes only frequency and Q, so these types persist. */
    dsp_rotarySpeaker_setFilterType(0, r->horn);
    r->horn->depth = 11.0f;
    r->horn->amDepth = 0.1f;
    r->horn->speed = 0.1f;
    r->horn->level = 0.5f;
    dsp_rotarySpeaker_setFilterType(1, r->drum);
    r->drum->depth = 7.5f;
    r->drum->amDepth = 0.15f;
    r->drum->speed = 0.1f;
    r->drum->level = 0.5f;
    r->horn->spreadTarget = r->drum->spreadTarget = 1.0f;

    /* The two words must not both be zero, because the xor and add in rotary_process_block would
       then yield zeros for good. */
    r->noiseN = 0x67452301u;
    r->noiseO = (int32_t)0xefcdab8bu;

    r->clickEnable = 0;
    r->fast = 0;
    r->noiseAmount = 0.0f;
    r->stop = 1;
    r->model = 0;
    r->hornSlowSpeed = 0.78f;
    r->drumSlowSpeed = 0.65f;
    r->hornFastSpeed = 8.16f;
    r->drumFastSpeed = 6.8f;
    r->horn->accelerationKnob = 0.5f;
    /* 0.125 is 0.5 cubed: this is the formula of dsp_rotary_set for a knob at 0.5, giving 0.03 for
       the horn and 0.0266 for the drum. */
    r->horn->acceleration = 0.2f * 0.125f + 0.005f;
    r->drum->accelerationKnob = 0.5f;
    r->drum->acceleration = 0.2f * 0.125f + 0.0016f;
    r->balanceTarget = 0.5f;
    r->mix = 0.6f;
    r->drumMode = 0;
    /* Set directly, because dsp_rotary_update_mix does nothing while the stop flag is on. */
    set_level_targets(r, r->mix);

    dsp_rotary_load_model(r);
    dsp_rotary_updateTargetRates(r);
    /* Marks that no audio has been processed yet, so speed switches made during setup do not queue
       a click. */
    r->fresh = 1;
    r->clickPending = 0;
    return r;
}

void dsp_rotary_free(dsp_rotary* r)
{
    if (!r)
        return;
    dsp_rotarySpeaker_free(r->drum);
    dsp_rotarySpeaker_free(r->horn);
    free(r->eqB);
    free(r->eqA);
    free(r->toneLowPass);
    free(r->comb1);
    free(r->comb2);
    free(r);
}

void dsp_rotary_flush(dsp_rotary* r)
{
    /* Clears audio memory but keeps parameters, rotor speeds and phases, so the rotation carries
       on from where it was. The size includes the guard entry. */
    memset(r->horn->delayLine, 0, (DSP_ROTOR_DELAY_SIZE + 1) * sizeof(float));
    memset(r->drum->delayLine, 0, (DSP_ROTOR_DELAY_SIZE + 1) * sizeof(float));
    dsp_fbiquad_flush(r->horn->crossover);
    dsp_fbiquad_flush(r->drum->crossover);
    dsp_fbiquad_flush(r->eqA);
    dsp_fbiquad_flush(r->eqB);
    dsp_fbiquad_flush(r->toneLowPass);
    dsp_comb_flush(r->comb1);
    dsp_comb_flush(r->comb2);
    r->noiseS1 = 0.0f;
    r->clickEnvelope = 0.0f;
}

void dsp_rotary_setSampleRate(dsp_rotary* r, float fs)
{
    r->sampleRate = fs;
    r->horn->sampleRate = fs;
    r->drum->sampleRate = fs;
    /* Lets the balance cross its full range in 0.05 seconds when blocks are 32 frames long; at
       44100 Hz the step is about 0.0145. */
    r->balanceStep = 32.0f / (0.05f * fs);
    r->horn->spreadStep = 32.0f / (0.1f * fs);
    r->drum->spreadStep = 32.0f / (0.1f * fs);

    /* Below 1 Hz the filters keep their previous rate and coefficients; the combs need no such
       test because their delay is clamped. */
    if (fs >= 1.0f)
    {
        dsp_fbiquad_setSampleRate(r->horn->crossover, fs);
        dsp_fbiquad_setSampleRate(r->drum->crossover, fs);
        dsp_fbiquad_setSampleRate(r->eqA, fs);
        dsp_fbiquad_setSampleRate(r->eqB, fs);
        dsp_fbiquad_setSampleRate(r->toneLowPass, fs);
    }
    dsp_comb_set_sampleRate(r->comb1, fs);
    dsp_comb_set_sampleRate(r->comb2, fs);

    /* Band-pass of the switching noise, bilinear form at fs. */
    const float f = 1.0f / ((21991.148f + fs) * fs + 59217630.0f);
    /* f is the reciprocal of the leading denominator term, so multiplying by it normalises all
       three coefficients. */
    r->noiseC0 = f * fs * 18849.557f;
    r->noiseC1 = (59217630.0f - fs * fs) * 2.0f * f;
    r->noiseC2 = ((fs - 21991.148f) * fs + 59217630.0f) * f;
    /* The envelope falls to 1/e in 6 ms; at 44100 Hz the factor is about 0.9962 per frame. It is
       stored negative, and rotary_process_block negates it again. */
    r->clickDecay = -expf(1.0f / (fs * -0.006f));

    /* The delay lines and filter histories hold samples taken at the former rate, so they are
       emptied; audio still ringing is cut off. */
    dsp_rotary_flush(r);
}

void dsp_rotary_updateTargetRates(dsp_rotary* r)
{
    /* Stop overrides both the fast flag and the drum mode. Only targets change here, and
       control_update then glides the actual speeds. */
    if (r->stop)
    {
        r->horn->targetSpeed = kStandstillSpeed;
        r->drum->targetSpeed = kStandstillSpeed;
        return;
    }
    r->horn->targetSpeed = r->fast ? r->hornFastSpeed : r->hornSlowSpeed;
    /* Mode 0 keeps the drum still, mode 1 turns it only at fast speed, and other values follow
       both speeds. */
    switch (r->drumMode)
    {
    case 0:
        r->drum->targetSpeed = kStandstillSpeed;
        break;
    case 1:
        r->drum->targetSpeed = r->fast ? r->drumFastSpeed : kStandstillSpeed;
        break;
    default:
        r->drum->targetSpeed = r->fast ? r->drumFastSpeed : r->drumSlowSpeed;
        break;
    }
}

void dsp_rotary_update_mix(dsp_rotary* r)
{
    /* While stopped, a new mix is only stored. Clearing the stop flag runs this again, which
       brings back levels that control_update had taken to zero. */
    if (!r->stop)
        set_level_targets(r, r->mix);
}

/* A negative model number would index before the model table; it is read as
 * model 0. 3 and above is the custom model. */
static int32_t effective_model(const dsp_rotary* r)
{
    if (r->model < 0)
        return 0;
    return r->model < DSP_ROTARY_MODEL_COUNT ? r->model : DSP_ROTARY_MODEL_COUNT;
}

void dsp_rotary_load_model(dsp_rotary* r)
{
    const int32_t model = effective_model(r);
    const int custom = model == DSP_ROTARY_MODEL_COUNT;
    const float* v = custom ? r->custom : dsp_rotary_type_co_freqs[model];

    dsp_fbiquad_setParams(r->horn->crossover, v[0], v[1], 0.0f);
    dsp_fbiquad_setParams(r->drum->crossover, v[2], v[3], 0.0f);
    dsp_fbiquad_setParams(r->eqA, v[4], v[5], v[6]);
    dsp_fbiquad_setParams(r->eqB, v[7], v[8], v[9]);
    dsp_fbiquad_setParams(r->toneLowPass, v[10], v[11], 0.0f);

    /* Model 0 uses the first comb tuning and models 1 and 2 the second, while the custom model
       chooses by customCombSet. For model 2 the tuning has no audible effect, since processing
       bypasses its combs. */
    const int firstSet = model == 0 || (custom && r->customCombSet == 1);
    if (firstSet)
    {
        dsp_comb_set_freq(r->comb1, 883.0f);
        dsp_comb_set_feed(r->comb1, -0.9f);
        dsp_comb_set_wet(r->comb1, 0.18f);
        dsp_comb_set_freq(r->comb2, 1399.0f);
        dsp_comb_set_feed(r->comb2, -0.9f);
        dsp_comb_set_wet(r->comb2, 0.27f);
    }
    else
    {
        dsp_comb_set_freq(r->comb1, 1107.0f);
        dsp_comb_set_feed(r->comb1, 0.8f);
        dsp_comb_set_wet(r->comb1, 0.16f);
        dsp_comb_set_freq(r->comb2, 1800.0f);
        dsp_comb_set_feed(r->comb2, -0.9f);
        dsp_comb_set_wet(r->comb2, 0.24f);
    }
    /* Samples left in the rings belong to the former delays and would sound as stray echoes under
       the new ones. */
    dsp_comb_flush(r->comb1);
    dsp_comb_flush(r->comb2);
}

void dsp_rotary_set(int index, dsp_rotary* r, float x)
{
    switch (index)
    {
    case 0:
        /* The switches at 0, 1, 3 and 14 are truncated, so 0.9 counts as 0, whereas 27 and 28
           switch on above 0.5. */
        r->clickEnable = to_int(x);
        dsp_rotary_flush(r);
        break;
    case 1:
        r->fast = to_int(x);
        dsp_rotary_updateTargetRates(r);
        dsp_rotary_update_mix(r);
        /* Only a flag is set, so several speed switches between two process calls produce a single
           click. */
        if (r->clickEnable && !r->fresh)
            r->clickPending = 1;
        break;
    case 2:
        r->noiseAmount = x;
        break;
    case 3:
        r->stop = to_int(x);
        dsp_rotary_updateTargetRates(r);
        dsp_rotary_update_mix(r);
        break;
    case 4:
        r->model = to_int(x);
        if (r->model < 0)
            r->model = 0;
        dsp_rotary_load_model(r);
        break;
    case 5:
        r->hornSlowSpeed = x;
        dsp_rotary_updateTargetRates(r);
        break;
    case 6:
        r->drumSlowSpeed = x;
        dsp_rotary_updateTargetRates(r);
        break;
    case 7:
        r->hornFastSpeed = x;
        dsp_rotary_updateTargetRates(r);
        break;
    case 8:
        r->drumFastSpeed = x;
        dsp_rotary_updateTargetRates(r);
        break;
    case 9:
        r->horn->accelerationKnob = x;
        /* The cube gives finer control at the low end: 0 gives 0.005, 0.5 gives 0.03 and 1 gives
           0.205. The constant keeps the horn moving to its target even with the knob at 0. */
        r->horn->acceleration = 0.2f * x * x * x + 0.005f;
        break;
    case 10:
        r->drum->accelerationKnob = x;
        r->drum->acceleration = 0.2f * x * x * x + 0.0016f;
        break;
    case 11:
        /* Only the target changes; rotary_process_block moves the balance towards it by one step
           per block to avoid a jump in gain. */
        r->balanceTarget = x;
        break;
    case 12:
        /* The spread offsets the rotors' second pair of taps by up to half a
         * turn; outside 0..1 it has no meaning. */
        r->horn->spreadTarget = clamp01(x);
        r->drum->spreadTarget = clamp01(x);
        break;
    case 13:
        r->mix = x;
        dsp_rotary_update_mix(r);
        break;
    case 14:
        r->drumMode = to_int(x);
        dsp_rotary_updateTargetRates(r);
        dsp_rotary_update_mix(r);
        break;
    case 27:
        r->customCombsOn = x > 0.5f;
        dsp_rotary_load_model(r);
        break;
    case 28:
        r->customCombSet = x > 0.5f;
        dsp_rotary_load_model(r);
        break;
    case 29:
        r->customDrumLevel = x;
        dsp_rotary_load_model(r);
        break;
    case 30:
        r->customHornLevel = x;
        dsp_rotary_load_model(r);
        break;
    default:
        /* Indexes 15 to 26 map to custom values 0 to 11, so 19 sets entry 4, the eqA frequency.
           The reload runs under the other models too and empties their combs. */
        if (index >= 15 && index <= 26)
        {
            r->custom[index - 15] = x;
            dsp_rotary_load_model(r);
        }
        break;
    }
}

float dsp_rotary_get(int index, dsp_rotary* r)
{
    /* Returns stored settings and targets, not the gliding values, and in the form dsp_rotary_set
       kept them: 1.7 sent to index 4 reads back as 1. An unknown index gives 0. */
    switch (index)
    {
    case 0:
        return (float)r->clickEnable;
    case 1:
        return (float)r->fast;
    case 2:
        return r->noiseAmount;
    case 3:
        return (float)r->stop;
    case 4:
        return (float)r->model;
    case 5:
        return r->hornSlowSpeed;
    case 6:
        return r->drumSlowSpeed;
    case 7:
        return r->hornFastSpeed;
    case 8:
        return r->drumFastSpeed;
    case 9:
        return r->horn->accelerationKnob;
    case 10:
        return r->drum->accelerationKnob;
    case 11:
        return r->balanceTarget;
    case 12:
        return r->horn->spreadTarget;
    case 13:
        return r->mix;
    case 14:
        return (float)r->drumMode;
    case 27:
        return r->customCombsOn ? 1.0f : 0.0f;
    case 28:
        return r->customCombSet ? 1.0f : 0.0f;
    case 29:
        return r->customDrumLevel;
    case 30:
        return r->customHornLevel;
    default:
        return (index >= 15 && index <= 26) ? r->custom[index - 15] : 0.0f;
    }
}

static void control_update(dsp_rotary* r)
{
    dsp_rotarySpeaker* const rotors[2] = {r->horn, r->drum};
    for (int i = 0; i < 2; ++i)
    {
        dsp_rotarySpeaker* rotor = rotors[i];
        /* Each update closes a fixed share of the gap, so the speed approaches its target
           exponentially: from 0.78 to 8.16 at 0.03 the first step is about 0.22. The rate factor
           offsets the more frequent updates at higher rates. */
        rotor->speed +=
            (rotor->targetSpeed - rotor->speed) * rotor->acceleration * (44100.0f / rotor->sampleRate);
    }
    /* Mirrors the cases in which dsp_rotary_updateTargetRates gives the drum its standstill speed;
       keep the two in step. */
    const int drumStandsStill = r->stop || r->drumMode == 0 || (r->drumMode == 1 && !r->fast);
    /* The level drops only once the rotor has nearly stopped, so the slowing down stays audible. */
    if (r->drum->speed < 0.06f && drumStandsStill)
        r->drum->levelTarget = 0.0f;
    if (r->stop && r->horn->speed < 0.06f)
        r->horn->levelTarget = 0.0f;
    for (int i = 0; i < 2; ++i)
    {
        dsp_rotarySpeaker* rotor = rotors[i];
        /* Closes 4 percent of the gap per update at 44100 Hz: from 0.6 towards 0 the first result
           is 0.576. */
        rotor->level += (rotor->levelTarget - rotor->level) * 0.04f * (44100.0f / rotor->sampleRate);
    }
}

/* One call of at most DSP_ROTARY_MAX_FRAMES frames: the mono buffer and the
 * rotors' output buffers hold exactly that many. */
static void rotary_process_block(int count, const float* in, float* out, dsp_rotary* r, int firstOfCall)
{
    float* mono = r->mono;
    /* The sum is not halved, so 0.5 in both channels gives 1.0. The whole block is copied before
       anything is written to out, which lets in and out be the same buffer. */
    for (int i = 0; i < count; ++i)
        mono[i] = in[2 * i] + in[2 * i + 1];

    dsp_fbiquad_process_mono(count, mono, mono, r->eqB);
    dsp_fbiquad_process_mono(count, mono, mono, r->eqA);
    dsp_fbiquad_process_mono(count, mono, mono, r->toneLowPass);

    const int32_t model = effective_model(r);
    const int custom = model == DSP_ROTARY_MODEL_COUNT;
    /* Model 2 skips the combs, and the custom model uses them only when switched on. */
    if (model == 0 || model == 1 || (custom && r->customCombsOn == 1))
    {
        dsp_comb_process(count, mono, mono, r->comb1);
        dsp_comb_process(count, mono, mono, r->comb2);
    }

    /* Short pieces let the rotor speeds and levels change within a long block. */
    for (int offset = 0; offset < count; offset += DSP_ROTARY_CONTROL_FRAMES)
    {
        const int n = min_int(count - offset, DSP_ROTARY_CONTROL_FRAMES);
        dsp_rotarySpeaker_process(n, mono + offset, r->horn->output + 2 * offset, r->horn);
        dsp_rotarySpeaker_process(n, mono + offset, r->drum->output + 2 * offset, r->drum);
        /* The counter outlives the call, so frames from short calls add up before an update runs,
           and small blocks do not speed up the glides. */
        r->controlCounter += n;
        if (r->controlCounter >= DSP_ROTARY_CONTROL_FRAMES)
        {
            control_update(r);
            r->controlCounter = 0;
        }
    }

    const float D = kModelGain[model];
    /* Balance 0 is horn only and 1 is drum only. At a steady 0.5, model 0 gives each rotor a gain
       of 3.7 * 0.5 = 1.85. */
    const float b0 = r->balance;
    r->balance = move_towards(r->balance, r->balanceTarget, r->balanceStep);
    const float b1 = r->balance;
    const float hornScale = custom ? r->customHornLevel : 1.0f;
    const float drumScale = custom ? r->customDrumLevel : 1.0f;
    const float hornStart = D * (1.0f - b0) * hornScale;
    const float hornEnd = D * (1.0f - b1) * hornScale;
    const float drumStart = D * b0 * drumScale;
    const float drumEnd = D * b1 * drumScale;
    const float hornStep = (hornEnd - hornStart) / kRampFrames;
    const float drumStep = (drumEnd - drumStart) / kRampFrames;
    const float* horn = r->horn->output;
    const float* drum = r->drum->output;
    for (int n = 0; n < count; ++n)
    {
        /* The ramp covers 32 frames and then holds its end: stepping on past
         * it would carry the gain ever further beyond its target in long
         * calls and jump back at the next one. */
        const float t = n < (int)kRampFrames ? (float)n : kRampFrames;
        const float gh = hornStart + t * hornStep;
        const float gd = drumStart + t * drumStep;
        out[2 * n] = gh * horn[2 * n] + gd * drum[2 * n];
        out[2 * n + 1] = gh * horn[2 * n + 1] + gd * drum[2 * n + 1];
    }

    for (int n = 0; n < count; ++n)
    {
        const float a = (float)r->noiseO * 4.656612873077393e-10f; /* 2^-31 */
        const float b = a * r->noiseC0;
        const float y = r->noiseS1 + b;
        /* Order matters: the first state takes the old second state before the next line replaces
           it. The input is missing here because a band-pass has no middle feed-forward term. */
        r->noiseS1 = r->noiseS2 - r->noiseC1 * y;
        r->noiseS2 = -(r->noiseC2 * y + b);

        float e = r->clickEnvelope;
        /* The click starts on the first frame of the whole call and not in later pieces. A call
           with no frames leaves it pending. */
        if (n == 0 && firstOfCall && r->clickPending)
        {
            e += 0.1f;
            r->clickPending = 0;
        }
        /* The two minus signs cancel, so the envelope decays without changing sign. This frame's
           noise still uses e, the value before the decay. */
        r->clickEnvelope = -r->clickDecay * e;

        const float noise = y * e * r->noiseAmount;
        out[2 * n] += noise;
        out[2 * n + 1] += noise;

        /* 32-bit wrap-around on purpose: unsigned arithmetic keeps it defined. */
        r->noiseN ^= (uint32_t)r->noiseO;
        /* Adds the word just updated above, so swapping the two steps would produce a different
           sequence. */
        r->noiseO = (int32_t)((uint32_t)r->noiseO + r->noiseN);
    }
}

void dsp_rotary_process(int count, const float* in, float* out, dsp_rotary* r)
{
    /* Longer calls run in pieces that fit the work buffers; a negative count
     * processes nothing. */
    if (count < 0)
        count = 0;
    int done = 0;
    do
    {
        const int n = min_int(count - done, DSP_ROTARY_MAX_FRAMES);
        /* The last argument marks the first piece, which is where a pending click may begin. */
        rotary_process_block(n, done ? in + 2 * done : in, done ? out + 2 * done : out, r, done == 0);
        done += n;
    } while (done < count);
    /* Cleared even after a call without frames; from here on a speed switch can queue a click. */
    r->fresh = 0;
}
