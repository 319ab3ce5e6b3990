# SPDX-License-Identifier: MIT
# The sizes of the Linux icons in linux/icone, drawn by cmake/script/icone.cmake
# and installed in the hicolor theme.
set(MISUREICONE 16 22 24 32 48 64 128 256)
