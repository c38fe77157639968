// A small library whose last load segment holds a megabyte of zero-filled memory (.bss) that the
// file does not carry, as ordinary libraries do; the tests of the library check load it as built.
namespace {
char zeroFilled[1 << 20];
} // namespace

extern "C" char* bssLibraryByte(int index)
{
    zeroFilled[index] = 1;
    return &zeroFilled[index];
}
