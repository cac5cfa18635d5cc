# Encoder control for tgaencode: the video stream rebuilt from the edited frames at their own size.
# It is decoded and encoded again at the output size, so it is kept close to lossless, and made of intra
# pictures only: with no motion search it encodes and decodes in about half the time, at a similar size.
# gop_size: pictures from one intra picture to the next; b_frames: bidirectional pictures between
# reference pictures; qscale: fixed quantiser 1 (finest) to 31; bit_rate: kbit/s, 0 = fixed quantiser.
gop_size=1
b_frames=0
qscale=2
bit_rate=0
