# Runs the 32-bit test programs. Where the kernel cannot execute i386 programs (some sandboxes),
# they run under user-mode emulation (qemu-i386, installed by scripts/setup.sh).
set(_probe_dir "${CMAKE_BINARY_DIR}/i386-probe")
file(WRITE "${_probe_dir}/probe.c" "int main(void) { return sizeof(void*) == 4 ? 0 : 1; }\n")
try_run(_probe_run _probe_compiled "${_probe_dir}" "${_probe_dir}/probe.c"
        COMPILE_DEFINITIONS -m32 LINK_OPTIONS -m32)
if(NOT _probe_compiled)
  message(FATAL_ERROR "cannot build 32-bit programs: run scripts/setup.sh (g++-multilib)")
endif()
if(NOT _probe_run EQUAL 0)
  find_program(TARVOSA_QEMU_I386 qemu-i386)
  if(NOT TARVOSA_QEMU_I386)
    message(FATAL_ERROR "this kernel cannot run 32-bit programs and qemu-i386 is missing: run scripts/setup.sh")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TARVOSA_QEMU_I386}")
  message(STATUS "32-bit programs run under ${TARVOSA_QEMU_I386}")
endif()
