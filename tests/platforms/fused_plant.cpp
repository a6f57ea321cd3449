// Built with floating-point contraction on: the compiler fuses this into one fused multiply-add,
// which the fused-instruction check must find.
extern "C" double vellumire_fused_plant(double a, double b, double c) {
    return a * b + c;
}
