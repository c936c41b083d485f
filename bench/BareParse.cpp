// The floor the converter's whole process is measured against: load a file and parse it
// with tinyxml2, nothing else.   bare_parse EXPORT.xml
#include <cstdio>

#include <tinyxml2.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bare_parse EXPORT.xml\n", stderr);
        return 2;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    return document.LoadFile(argv[1]) == tinyxml2::XML_SUCCESS ? 0 : 1;
}
