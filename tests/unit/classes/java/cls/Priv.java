package cls;

public class Priv {
    private int hidden;
    private void secret() {}
    protected void prot() {}
}
