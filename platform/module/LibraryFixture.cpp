// A small library that the loader's tests load at run time. The build makes it twice: once
// beside the test program and once in a folder of the test program's library path, each
// telling where it lies.
extern "C" {

int FixtureAnswer() {
    return 42;
}

const char* FixturePlace() {
    return QUILLORA_FIXTURE_PLACE;
}
}
