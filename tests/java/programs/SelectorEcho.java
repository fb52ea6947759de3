import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.net.SocketAddress;
import java.nio.ByteBuffer;
import java.nio.channels.SelectionKey;
import java.nio.channels.Selector;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;

/*
 * An echo server on one Selector: wake-ups from another thread and before a select, then 1,000
 * non-blocking clients connected at once (2,000 channels besides the server's), each echoed
 * through the same selector, and two blocking clients in threads whose large messages need
 * OP_WRITE. The output is the same on every selector provider.
 */
public class SelectorEcho {

    static final int CLIENTS = 1000;
    static final int THREADED_CLIENTS = 2;
    static final int THREADED_BYTES = 200 * 1024;
    // A run that makes no progress for this long has failed.
    static final long STALL_MS = 20000;

    // A connection on either side: what it still has to write, and what it has read.
    static final class Connection {
        final boolean client;
        final byte[] expected;
        ByteBuffer out;
        final ByteBuffer in;
        boolean echoed;

        Connection(boolean client, byte[] message) {
            this.client = client;
            this.expected = message;
            this.out = message == null ? null : ByteBuffer.wrap(message);
            this.in = ByteBuffer.allocate(client ? message.length : 4096);
        }
    }

    static Selector selector;
    static int accepted;
    static int connected;
    static int echoed;
    static int endsSeen;
    static volatile int threadedDone;

    public static void main(String[] args) throws Exception {
        selector = Selector.open();
        ServerSocketChannel server = ServerSocketChannel.open();
        server.bind(new InetSocketAddress(InetAddress.getByName("127.0.0.1"), 0), CLIENTS);
        server.configureBlocking(false);
        server.register(selector, SelectionKey.OP_ACCEPT);
        SocketAddress address = server.getLocalAddress();

        wakeUps();

        List<SocketChannel> clients = new ArrayList<SocketChannel>();
        for (int i = 0; i < CLIENTS; i++) {
            SocketChannel c = SocketChannel.open();
            c.configureBlocking(false);
            Connection state = new Connection(true, ("client " + i + " says hello").getBytes("UTF-8"));
            if (c.connect(address)) {
                connected++;
                c.register(selector, 0, state);
            } else {
                c.register(selector, SelectionKey.OP_CONNECT, state);
            }
            clients.add(c);
        }
        loopUntil(() -> accepted == CLIENTS && connected == CLIENTS);
        System.out.println("channels registered: " + (selector.keys().size() - 1));

        for (SocketChannel c : clients) {
            c.keyFor(selector).interestOps(SelectionKey.OP_WRITE);
        }
        List<Thread> threads = startThreadedClients(address);
        loopUntil(() -> echoed == CLIENTS && threadedDone == THREADED_CLIENTS);
        for (Thread t : threads) {
            t.join();
        }
        System.out.println("echoed to non-blocking clients: " + echoed);
        System.out.println("threaded clients done: " + threadedDone + " of " + THREADED_BYTES + " bytes");

        for (SocketChannel c : clients) {
            c.close();
        }
        loopUntil(() -> endsSeen == CLIENTS + THREADED_CLIENTS);
        System.out.println("ends of stream seen by the server: " + endsSeen);
        selector.close();
        server.close();
        System.out.println("selector open after close: " + selector.isOpen());
    }

    static void wakeUps() throws Exception {
        Thread waker = new Thread(() -> {
            try {
                Thread.sleep(100);
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
            selector.wakeup();
        });
        waker.start();
        System.out.println("select woken by another thread: " + selector.select());
        waker.join();
        selector.wakeup();
        System.out.println("select after an early wakeup: " + selector.select());
        long start = System.nanoTime();
        int n = selector.select(50);
        long ms = (System.nanoTime() - start) / 1000000;
        System.out.println("select(50) after that: " + n + ", waited: " + (ms >= 45));
    }

    interface Condition {
        boolean holds();
    }

    static void loopUntil(Condition done) throws IOException {
        long lastProgress = System.currentTimeMillis();
        while (!done.holds()) {
            if (selector.select(100) > 0) {
                lastProgress = System.currentTimeMillis();
            } else if (System.currentTimeMillis() - lastProgress > STALL_MS) {
                throw new IllegalStateException("no progress for " + STALL_MS + " ms");
            }
            Iterator<SelectionKey> it = selector.selectedKeys().iterator();
            while (it.hasNext()) {
                SelectionKey key = it.next();
                it.remove();
                if (key.isValid()) {
                    handle(key);
                }
            }
        }
    }

    static void handle(SelectionKey key) throws IOException {
        // Every connection waiting, so that one select serves many.
        if (key.isAcceptable()) {
            for (SocketChannel c; (c = ((ServerSocketChannel) key.channel()).accept()) != null;) {
                c.configureBlocking(false);
                c.register(selector, SelectionKey.OP_READ, new Connection(false, null));
                accepted++;
            }
            return;
        }
        SocketChannel channel = (SocketChannel) key.channel();
        Connection state = (Connection) key.attachment();
        if (key.isConnectable() && channel.finishConnect()) {
            connected++;
            key.interestOps(0);
            return;
        }
        if (key.isWritable()) {
            channel.write(state.out);
            if (!state.out.hasRemaining()) {
                key.interestOps(SelectionKey.OP_READ);
            }
            return;
        }
        if (key.isReadable()) {
            if (state.client) {
                readEcho(key, channel, state);
            } else {
                echo(key, channel, state);
            }
        }
    }

    static void readEcho(SelectionKey key, SocketChannel channel, Connection state) throws IOException {
        if (channel.read(state.in) < 0) {
            throw new IOException("the server closed a client's connection");
        }
        if (!state.in.hasRemaining()) {
            if (!java.util.Arrays.equals(state.in.array(), state.expected)) {
                throw new IOException("wrong echo: " + new String(state.in.array(), "UTF-8"));
            }
            echoed++;
            key.interestOps(0);
        }
    }

    // Reads what came and writes it back; what the peer does not take yet waits for OP_WRITE.
    static void echo(SelectionKey key, SocketChannel channel, Connection state) throws IOException {
        state.in.clear();
        int n = channel.read(state.in);
        if (n < 0) {
            endsSeen++;
            channel.close();
            return;
        }
        state.in.flip();
        channel.write(state.in);
        if (state.in.hasRemaining()) {
            ByteBuffer rest = ByteBuffer.allocate(state.in.remaining());
            rest.put(state.in);
            rest.flip();
            state.out = rest;
            key.interestOps(SelectionKey.OP_WRITE);
        }
    }

    static List<Thread> startThreadedClients(SocketAddress address) {
        List<Thread> threads = new ArrayList<Thread>();
        for (int t = 0; t < THREADED_CLIENTS; t++) {
            final int seed = t;
            Thread thread = new Thread(() -> {
                try {
                    blockingClient(address, seed);
                } catch (IOException e) {
                    throw new RuntimeException(e);
                }
            });
            thread.start();
            threads.add(thread);
        }
        return threads;
    }

    // Writes and reads at once, so that neither side's buffers fill up.
    static void blockingClient(SocketAddress address, int seed) throws IOException {
        byte[] message = new byte[THREADED_BYTES];
        for (int i = 0; i < message.length; i++) {
            message[i] = (byte) (i * 31 + seed);
        }
        try (Socket socket = new Socket()) {
            socket.connect(address, 5000);
            socket.setSoTimeout((int) STALL_MS);
            OutputStream out = socket.getOutputStream();
            Thread writer = new Thread(() -> {
                try {
                    out.write(message);
                    out.flush();
                } catch (IOException e) {
                    throw new RuntimeException(e);
                }
            });
            writer.start();
            InputStream in = socket.getInputStream();
            byte[] back = new byte[THREADED_BYTES];
            int got = 0;
            while (got < back.length) {
                int n = in.read(back, got, back.length - got);
                if (n < 0) {
                    throw new IOException("end of stream after " + got + " bytes");
                }
                got += n;
            }
            try {
                writer.join();
            } catch (InterruptedException e) {
                throw new IOException(e);
            }
            if (!java.util.Arrays.equals(message, back)) {
                throw new IOException("wrong echo to threaded client " + seed);
            }
        }
        synchronized (SelectorEcho.class) {
            threadedDone++;
        }
    }
}
