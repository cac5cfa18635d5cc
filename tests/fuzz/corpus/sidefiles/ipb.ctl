gop_size=12
b_frames=2
qscale=3
bit_rate=0
