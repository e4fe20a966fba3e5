// A module with one thread-local variable, loaded at run time as Qt loads its plugins: its block
// is allocated by the C library on the first use in each thread.
thread_local long counter = 0;

extern "C" long *kelvaro_tls_counter()
{
    ++counter;
    return &counter;
}
