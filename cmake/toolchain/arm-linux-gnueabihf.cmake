# SPDX-License-Identifier: MIT
# Cross build for Linux on 32-bit ARM (Debian: g++-arm-linux-gnueabihf, and
# libncurses-dev:armhf and libstdc++6:armhf after dpkg --add-architecture armhf):
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain/arm-linux-gnueabihf.cmake
# Tests and programs built here run under qemu-arm (qemu-user). Debian's
# compiler builds for ARMv7-A with VFP and hard float, as Debian armhf is:
# Raspberry Pi 2 and later on 32-bit Raspberry Pi OS, not ARMv6 boards.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# The armhf libraries of a multiarch system, under /usr/lib/arm-linux-gnueabihf.
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
