/*
 * The standard streams as the bad-input suite leaves them: closed at start, or a pipe whose
 * reader goes away.
 *   read   reads standard input and tells what came, on standard error
 *   print  writes a line of 8 bytes to standard output, then says so on standard error
 *   error  writes a line of 8 bytes to standard error, then says so on standard output
 *   pipe   writes lines until the output reports an error, then says so on standard error
 */
public class StandardStreams {
    public static void main(String[] args) throws Exception {
        switch (args[0]) {
            case "read":
                System.err.println("read " + System.in.read());
                break;
            case "print":
                System.out.println("1234567");
                System.err.println("printed");
                break;
            case "error":
                System.err.println("1234567");
                System.out.println("printed");
                break;
            case "pipe":
                for (int i = 0; i < 1_000_000 && !System.out.checkError(); i++) {
                    System.out.println("line " + i);
                }
                System.err.println("output error: " + System.out.checkError());
                break;
            default:
                throw new IllegalArgumentException(args[0]);
        }
    }
}
