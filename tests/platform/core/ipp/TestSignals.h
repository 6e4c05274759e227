#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace IppTest
{

// Reproducible white noise in [-1, 1).
inline std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& sample : samples)
        sample = distribution(generator);
    return samples;
}

// Linear convolution in double, truncated to the input length: the reference
// every FIR-like operation is checked against.
inline std::vector<double> DirectConvolution(const std::vector<float>& input, const std::vector<float>& taps)
{
    std::vector<double> output(input.size(), 0.0);
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < taps.size() && k <= n; ++k)
            sum += static_cast<double>(taps[k]) * input[n - k];
        output[n] = sum;
    }
    return output;
}

// Cuts total into consecutive block sizes taken round-robin from pattern.
inline std::vector<std::size_t> BlockSizes(std::size_t total, const std::vector<std::size_t>& pattern)
{
    std::vector<std::size_t> sizes;
    std::size_t index = 0;
    while (total > 0)
    {
        const std::size_t size = std::min(total, pattern[index++ % pattern.size()]);
        sizes.push_back(size);
        total -= size;
    }
    return sizes;
}

} // namespace IppTest
