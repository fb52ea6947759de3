package prog;

// tableswitch and lookupswitch: every operand alignment, bounds, defaults, sparse and extreme
// keys, and a switch with no cases.
final class Switches {
  static int main() {
    for (int k = -4; k <= 8; k++) {
      Out.print(k);
      Out.print(' ');
      Out.print(at1(k));
      Out.print(' ');
      Out.print(at2(k));
      Out.print(' ');
      Out.print(at3(k, 0));
      Out.print(' ');
      Out.print(at4(k));
      Out.print(' ');
      Out.print(fallThrough(k));
      Out.print(' ');
      Out.print(onlyDefault(k));
      Out.println();
    }
    int[] keys = {Integer.MIN_VALUE, -1000000, -5, 0, 1, 99, 100, 101, 65536, 1000000,
                  Integer.MAX_VALUE, 7};
    for (int k : keys) {
      Out.print(k);
      Out.print(' ');
      Out.print(sparse(k));
      Out.print(' ');
      Out.print(onePair(k));
      Out.print(' ');
      Out.print(extremes(k));
      Out.println();
    }
    long sum = 0;
    for (int k = -50; k < 400; k++) sum += sparse(k) + at1(k % 8);
    Out.line("sum", sum);
    return 0;
  }

  // The switch opcode at index 1: two padding bytes.
  static int at1(int k) {
    switch (k) {
      case -2:
        return 20;
      case -1:
        return 10;
      case 0:
        return 0;
      case 1:
        return 11;
      case 2:
        return 12;
      case 3:
        return 13;
      default:
        return -1;
    }
  }

  // Index 2: one padding byte.
  static int at2(int k) {
    switch (-k) {
      case 0:
        return 100;
      case 1:
        return 101;
      case 2:
        return 102;
      case 3:
        return 103;
      default:
        return -2;
    }
  }

  // Index 3: no padding.
  static int at3(int k, int j) {
    switch (k + j) {
      case 4:
        return 4;
      case 5:
        return 5;
      case 6:
        return 6;
      case 7:
        return 7;
      default:
        return -3;
    }
  }

  // Index 4: three padding bytes.
  static int at4(int k) {
    switch (k + 100) {
      case 100:
        return 1;
      case 101:
        return 2;
      case 102:
        return 3;
      case 104:
        return 5;
      default:
        return -4;
    }
  }

  static int fallThrough(int k) {
    int r = 0;
    switch (k) {
      case 1:
        r += 1;
      case 2:
        r += 2;
        break;
      case 3:
        r += 3;
      case 4:
        r += 4;
      default:
        r += 100;
    }
    return r;
  }

  // A lookupswitch without pairs.
  static int onlyDefault(int k) {
    switch (k) {
      default:
        return k * 2;
    }
  }

  static int sparse(int k) {
    switch (k) {
      case -1000000:
        return 1;
      case -5:
        return 2;
      case 1:
        return 3;
      case 100:
        return 4;
      case 65536:
        return 5;
      case 1000000:
        return 6;
      default:
        return 0;
    }
  }

  static int onePair(int k) {
    switch (k) {
      case 99:
        return 1;
      default:
        return 0;
    }
  }

  static int extremes(int k) {
    switch (k) {
      case Integer.MIN_VALUE:
        return -1;
      case 0:
        return 0;
      case Integer.MAX_VALUE:
        return 1;
      default:
        return 9;
    }
  }
}
