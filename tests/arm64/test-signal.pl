#!/usr/bin/perl
# Writes the test signal that the aarch64 and x86-64 renders are compared over: 3 s of stereo at
# 44.1 kHz as 32-bit float WAV. A sweep from 30 Hz to 20 kHz, a tone whose level steps from
# -60 dBFS to 0 dBFS every tenth of a second (the detector's attack and release), then noise with
# full-scale impulses. The two channels differ. Deterministic: the same file on every machine.
# Usage: test-signal.pl OUTPUT.wav
use strict;
use warnings;

my $path = shift or die "usage: test-signal.pl OUTPUT.wav\n";
my $rate = 44100;
my $frames = 3 * $rate;
my $pi = 4 * atan2 (1, 1);
my $seed = 12345;

sub noise {
    $seed = ($seed * 1103515245 + 12345) % 2147483648;
    return $seed / 1073741824 - 1;
}

my ($phase, $samples) = (0, '');

for my $n (0 .. $frames - 1) {
    my $t = $n / $rate;
    my ($left, $right);

    if ($t < 1) {
        my $frequency = 30 * (20000 / 30) ** $t;
        $phase += 2 * $pi * $frequency / $rate;
        ($left, $right) = (0.5 * sin ($phase), 0.25 * cos ($phase));
    } elsif ($t < 2) {
        my $step = int (($t - 1) * 10);
        my $gain = 10 ** ((-60 + 60 * $step / 9) / 20);
        ($left, $right) = ($gain * sin (2 * $pi * 1000 * $t), $gain * sin (2 * $pi * 150 * $t));
    } else {
        ($left, $right) = (0.3 * noise(), 0.3 * noise());
        if ($n % 4410 == 0) { ($left, $right) = ($n % 8820 == 0 ? 1 : -1, 1) }
    }

    $samples .= pack ('f<f<', $left, $right);
}

open (my $file, '>:raw', $path) or die "test-signal.pl: cannot write $path: $!\n";
print $file 'RIFF', pack ('V', 36 + length $samples), 'WAVE',
            'fmt ', pack ('VvvVVvv', 16, 3, 2, $rate, $rate * 8, 8, 32),
            'data', pack ('V', length $samples), $samples;
close $file or die "test-signal.pl: cannot write $path: $!\n";
