# The README's commands: `make demo` and `make check`, and `make install` and `make package`.
# SPDX-License-Identifier: Apache-2.0
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

# Debian packages the build, the tests and the demo need.
PACKAGES = build-essential cmake pkg-config libsqlite3-dev googletest libgtest-dev libgmock-dev \
           libbenchmark-dev qt6-base-dev libqscintilla2-qt6-dev qt6-svg-dev qt6-qpa-plugins libgl-dev \
           xvfb xauth dpkg-dev file groff-base sqlite3 shared-mime-info desktop-file-utils gnucobol3 \
           postgresql libpq-dev nlohmann-json3-dev neovim

.PHONY: deps configure build product demo check install package clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing the Debian packages the build needs:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get -o DPkg::Lock::Timeout=600 update && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get -o DPkg::Lock::Timeout=600 install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# What is shipped (programs, libraries, plug-in, run-time, icons) and the demo locations, without
# the tests and benchmarks.
product: configure
	cmake --build $(BUILD) -j $(JOBS) --target imside_product demo_location phonebook_location -- --no-print-directory

demo: product
	./samples/demo.sh $(BUILD)

# The tests; then each one that skipped itself, and why.
check: build
	@cd $(BUILD) && status=0 && { ctest --output-on-failure -j $(JOBS) || status=$$?; } && \
	  awk -f $(CURDIR)/tests/skipped.awk Testing/Temporary/LastTest.log && exit $$status

# Installs under PREFIX (default /usr/local; DESTDIR for a staging root), and brings PREFIX's
# MIME and desktop databases up to date (not those of a staging root).
install: product
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, in $(BUILD).
package: product
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/*.deb

# The demo's read-only location gets its write permission back first, so that a user who is
# not root can remove it.
clean:
	@if [ -d "$(BUILD)" ]; then chmod -R u+w "$(BUILD)"; fi
	rm -rf "$(BUILD)"
