#!/bin/sh
# Installs the Debian packages that building and testing need, when they are missing.
# The second line is the cell text and the exports: the recogniser with its English data, the
# workbook writer, the PDF renderer, and cairo with the DejaVu fonts that draw the test pages'
# words.
exec sh "$(dirname "$0")/install-packages.sh" g++ cmake make binutils pkg-config libgtest-dev \
    libbenchmark-dev libtiff-dev libpng-dev libjpeg-dev nlohmann-json3-dev libcli11-dev \
    libtesseract-dev tesseract-ocr-eng libxlsxwriter-dev libpoppler-cpp-dev libcairo2-dev fonts-dejavu-core
