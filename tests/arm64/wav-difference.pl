#!/usr/bin/perl
# The largest difference between the samples of two 32-bit float WAV files of the same layout
# (as qrw-render writes them), and where it is: "largest 0 ..." when they are the same.
# Usage: wav-difference.pl A.wav B.wav
use strict;
use warnings;

sub samples_of {
    my ($path) = @_;
    open (my $file, '<:raw', $path) or die "wav-difference.pl: cannot read $path: $!\n";
    local $/;
    my $bytes = <$file>;
    my $at = 12;

    while ($at + 8 <= length $bytes) {
        my ($id, $size) = unpack ('A4 V', substr ($bytes, $at, 8));
        return [ unpack ('f<*', substr ($bytes, $at + 8, $size)) ] if $id eq 'data';
        $at += 8 + $size + ($size % 2);
    }

    die "wav-difference.pl: $path has no data chunk\n";
}

my ($a, $b) = map { samples_of ($_) } @ARGV[0, 1];
die "wav-difference.pl: the files hold different numbers of samples\n" unless @$a == @$b;

my ($largest, $where, $count) = (0, -1, 0);

for my $i (0 .. $#$a) {
    my $difference = abs ($a->[$i] - $b->[$i]);
    $difference = 9**9**9 if $difference != $difference; # a NaN on either side
    $count++ if pack ('f<', $a->[$i]) ne pack ('f<', $b->[$i]);
    ($largest, $where) = ($difference, $i) if $difference > $largest;
}

printf "largest %.3g at sample %d (interleaved), %d of %d samples differ\n", $largest, $where, $count, scalar @$a;
