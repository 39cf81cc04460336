# Builds the release engine through CMake and Ninja, the way the workers of
# a distributed testing framework (OpenBench) build engines:
#
#   make -j EXE=<name> [CXX=<compiler>]   then   ./<name> bench
#
# EXE is where the engine goes: a plain name puts it in the repository
# root, a name with a slash is a path (default: quelmar in the root). CXX,
# when given on the command line or in the environment, is the compiler
# CMake uses; otherwise CMake picks one. Each compiler has its own build
# folder, build/make-<compiler>, so that no build reuses a cache configured
# for another compiler. The tests and benchmarks are left out. `make clean`
# removes these build folders.
#
# Everyday builds use scripts/build.sh; this file is for that framework.

ROOT := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))

EXE ?= quelmar
ifeq ($(findstring /,$(EXE)),)
  TARGET := $(ROOT)/$(EXE)
else
  TARGET := $(abspath $(EXE))
endif

empty :=
space := $(empty) $(empty)
ifeq ($(origin CXX),default)
  BUILD_DIR := $(ROOT)/build/make-default
  COMPILER :=
else
  BUILD_DIR := $(ROOT)/build/make-$(subst $(space),_,$(subst /,_,$(CXX)))
  COMPILER := -DCMAKE_CXX_COMPILER='$(CXX)'
endif

.DEFAULT_GOAL := all
.PHONY: all clean FORCE

all: $(TARGET)

# Ninja decides what is out of date; the copy goes through a temporary
# file, so that an engine still running from EXE does not stop it.
$(TARGET): $(BUILD_DIR)/build.ninja FORCE
	cmake --build '$(BUILD_DIR)' --target quelmar
	mkdir -p '$(dir $(TARGET))'
	cp -f '$(BUILD_DIR)/quelmar' '$(TARGET).tmp'
	mv -f '$(TARGET).tmp' '$(TARGET)'

# Configured once; Ninja configures again by itself when the CMake files
# change.
$(BUILD_DIR)/build.ninja:
	cmake -S '$(ROOT)' -B '$(BUILD_DIR)' -G Ninja -DCMAKE_BUILD_TYPE=Release \
	      -DQUELMAR_TESTS=OFF -DQUELMAR_PERF=OFF $(COMPILER)

clean:
	rm -rf '$(ROOT)'/build/make-*

FORCE:
