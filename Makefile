# make run   - install what is missing, build, create run/DataBase.mdb with demo data, start
# make test  - install what is missing, build, run the whole test suite
# make update-references - rewrite the report references in tests/data from the reports as they
#              are now, after a reviewed change of a layout (then read git diff tests/data)
# make package - build the Debian package build/orventa_VERSION_amd64.deb

BUILD_DIR ?= build
RUN_DIR   ?= run
JOBS      ?= $(shell nproc)

# Debian packages needed to build, run and test (real package names: dpkg-query does not
# know virtual ones such as libqt6svg6-dev, which qt6-svg-dev provides). fp-utils-3.2.2 brings
# chmcmd, which compiles the user manual; libchm-bin brings extract_chmLib, which its test reads
# it back with; libreoffice-writer-nogui reads exported RTF back as a word processor would.
# libxlsxwriter-dev writes XLSX, mdbtools-dev (libmdb) reads Access files; in the tests
# python3-openpyxl reads the XLSX back, libreoffice-calc-nogui prints it to PDF, and mdbtools'
# mdb-export shows what an Access file holds.
# zlib1g-dev: the saved-report reader inflates its files piece by piece; libharfbuzz-dev
# (hb-subset) cuts the fonts a PDF embeds down to the glyphs it uses. The tests of failing
# writes use strace (kills orventa-cli init at a chosen write), unshare from util-linux and mount
# (a full or read-only tmpfs in a mount namespace of its own).
# qt6-translations-l10n holds Qt's Russian texts (qtbase_ru.qm) for the file, print and
# page-setup dialogs. dpkg-dev (dpkg-shlibdeps) and file let CPack find the libraries' packages for
# make package; desktop-file-utils checks the launcher entry; openbox, xdotool, x11-utils (xprop)
# and libglib2.0-bin (gio launch) drive a desktop session under Xvfb in the tests.
# libpq-dev is the PostgreSQL client library the data layer links; postgresql (the server) runs the
# throwaway cluster the tests and orventa-bench start for themselves.
PACKAGES := cmake ninja-build g++ clang-format git \
	qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools \
	qt6-translations-l10n \
	libgl1-mesa-dev libsqlite3-dev libbenchmark-dev zlib1g-dev libharfbuzz-dev \
	fonts-liberation fonts-liberation2 fonts-dejavu-core fonts-urw-base35 fontconfig \
	poppler-utils qpdf xvfb xauth \
	fp-utils-3.2.2 libchm-bin libreoffice-writer-nogui \
	pkgconf libxlsxwriter-dev mdbtools-dev \
	python3-openpyxl libreoffice-calc-nogui mdbtools \
	strace util-linux mount \
	dpkg-dev file desktop-file-utils openbox xdotool x11-utils libglib2.0-bin \
	libpq-dev postgresql

.PHONY: deps build run test no-reference-update update-references package clean

# Installs only the packages that are not installed yet; apt-get update runs only when there is
# something to install. Root installs directly, anyone else through sudo.
deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' "$$p" 2>/dev/null | grep -q '^install ok installed$$' \
	    || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  echo "Installing:$$missing"; \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update && \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

BIN := $(abspath $(BUILD_DIR))/bin

run: build
	mkdir -p $(RUN_DIR)
	[ -e $(RUN_DIR)/DataBase.mdb ] || $(BIN)/orventa-cli init --demo $(RUN_DIR)/DataBase.mdb
	cd $(RUN_DIR) && $(BIN)/orventa DataBase.mdb

test: no-reference-update build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# ORVENTA_UPDATE_REFERENCES makes a test rewrite its reference from the report before comparing
# the two, so the comparison cannot fail: a checking run refuses it (the suite's
# references_are_compared test does too, for ctest run by hand).
no-reference-update:
	@if [ -n "$${ORVENTA_UPDATE_REFERENCES+set}" ]; then \
	  echo "make test: ORVENTA_UPDATE_REFERENCES is set; it would rewrite the report references" \
	    "instead of comparing the reports with them. Unset it (unset ORVENTA_UPDATE_REFERENCES)," \
	    "or run make update-references to rewrite them after a reviewed change." >&2; \
	  exit 1; \
	fi

# The tests that compare a report with its reference, each run with ORVENTA_UPDATE_REFERENCES.
update-references: build
	env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
	  XDG_CONFIG_HOME=$(abspath $(BUILD_DIR))/test-config/update-references \
	  ORVENTA_UPDATE_REFERENCES=1 $(BIN)/tst_report_engine dumpMatchesReference
	env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
	  XDG_CONFIG_HOME=$(abspath $(BUILD_DIR))/test-config/update-references \
	  ORVENTA_UPDATE_REFERENCES=1 $(BIN)/tst_report_templates pagesMatchReference
	git status --short tests/data

# A Debian package in build/: apt install ./build/orventa_*.deb
package: build
	cmake --build $(BUILD_DIR) --target package

clean:
	rm -rf $(BUILD_DIR)
