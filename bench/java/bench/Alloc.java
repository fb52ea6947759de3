package bench;

// Allocation: binary trees built and walked, and strings (char arrays) joined and copied.
final class Alloc {
  static final class Node {
    final Node left;
    final Node right;

    Node(Node left, Node right) {
      this.left = left;
      this.right = right;
    }

    int count() {
      return 1 + (left == null ? 0 : left.count()) + (right == null ? 0 : right.count());
    }
  }

  static Node tree(int depth) {
    return depth == 0 ? new Node(null, null) : new Node(tree(depth - 1), tree(depth - 1));
  }

  static char[] join(char[] a, char[] b) {
    char[] r = new char[a.length + b.length];
    for (int i = 0; i < a.length; i++) r[i] = a[i];
    for (int i = 0; i < b.length; i++) r[a.length + i] = b[i];
    return r;
  }

  static char[] digits(int v) {
    char[] buffer = new char[11];
    int at = buffer.length;
    do {
      buffer[--at] = (char) ('0' + v % 10);
      v /= 10;
    } while (v != 0);
    char[] r = new char[buffer.length - at];
    for (int i = 0; i < r.length; i++) r[i] = buffer[at + i];
    return r;
  }

  static int run(int rounds) {
    int total = 0;
    Node keep = tree(12);
    for (int r = 0; r < rounds; r++) {
      total += tree(10).count();
      char[] text = new char[0];
      char[] separator = {',', ' '};
      for (int i = 0; i < 40; i++) text = join(join(text, digits(i * r)), separator);
      total += text.length;
    }
    return total + keep.count();
  }
}
