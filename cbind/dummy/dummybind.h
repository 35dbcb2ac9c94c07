#pragma once

// The sample header that the example binding answers for.

// a + b in 32-bit arithmetic, wrapping on overflow.
int plus(int a, int b);

struct Counter {
    int n_;

    int get() const;
    void set(int value);
};
