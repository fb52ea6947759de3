package prog;

// A native that runs Java code which calls natives itself: each call returns to its own caller.
final class NativeCallbacks {
  static int main() {
    int a = Out.callBack(3);
    Out.line("a", a);
    int b = Out.callBack(a) + Out.callBack(1);
    Out.line("b", b);
    return a + b;
  }
}
