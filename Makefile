# The Release engine, as distributed testing builds it: "make" builds
# build-release/kiv; "make EXE=PATH" puts a copy at PATH too. CXX (and CC)
# choose the compiler when given, JOBS the compile jobs at once.
BUILD_DIR := build-release
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
COMPILERS := $(if $(filter command line environment,$(origin CXX)),-DCMAKE_CXX_COMPILER=$(CXX),) \
             $(if $(filter command line environment,$(origin CC)),-DCMAKE_C_COMPILER=$(CC),)

.PHONY: all clean
all:
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKIV_BENCH=OFF $(COMPILERS)
	cmake --build $(BUILD_DIR) --target kiv $(if $(JOBS),-j $(JOBS),)
ifneq ($(EXE),)
	cp $(BUILD_DIR)/kiv $(EXE)
endif

clean:
	rm -rf $(BUILD_DIR)
