# The interpreter the desktop tests run on (UPSWING_DESKTOP_PYTHON): one that
# has Debian's python3-xlib, through which tools/harness drives X. A Python
# put first on PATH by a version manager lacks the distribution's modules, so
# the distribution's own interpreter is tried after it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(NOT UPSWING_DESKTOP_PYTHON)
  foreach(candidate ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import Xlib.ext.xtest"
                    RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
    if(missing EQUAL 0)
      set(UPSWING_DESKTOP_PYTHON ${candidate} CACHE FILEPATH
          "Python with python3-xlib, for the tests on a real X server")
      break()
    endif()
  endforeach()
endif()
if(NOT UPSWING_DESKTOP_PYTHON)
  message(FATAL_ERROR "the desktop tests need python3-xlib (scripts/setup.sh installs it)")
endif()
